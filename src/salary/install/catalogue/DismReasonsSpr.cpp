// The reasons for dismissal with their legal grounds, numbered from their
// own generator, and the free list of notes the orders take their grounds
// from.

#include "references/ReferenceCatalogue.h"

namespace {

const char* const kDismReasonsAndNotes = R"CAT(
K|21|DismReasons|Причины увольнения|marks
T|sl_DismReasonsList|Справочник. Причины увольнения.|Name|Code|SLDR||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_DismReasons')), 3, '0');
X|OnChangeFocusScript|end
B|1|Code|0|10|Код|yes|req uniq upper|||||||
B|2|Name|0|120|Наименование|yes|req uniq|||||||
B|3|UR_OSN|0|120|Юридическое основание|yes||Юридическое основание (расшифровка статьи закона)||||||
K|39|Prim|Примечания|marks
T|sl_PrimList|Справочник примечаний|Prim||PL||1|builder|
B|1|Prim|0|200|Примечание|250||||||||
)CAT";

} // namespace

void QuaxelReferenceCataloguePart_DismReasonsSpr(TReferenceCatalogue& Catalogue) {
    Catalogue.Add("DismReasonsSpr", kDismReasonsAndNotes);
}
