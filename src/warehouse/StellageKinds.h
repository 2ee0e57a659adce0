#pragma once

// The kinds of racks ("Виды стеллажей"): their names and shelf counts in the
// generic reference window. A kind that racks of the card index use is kept.

class TShop;
class TfrmSprEditForm;

// Prepares the window over StellageKind (rights of section 361).
void SetupStellageKinds(TfrmSprEditForm& w);
// Shows the kinds modally.
void EditStellageKinds(TShop& Shop);
