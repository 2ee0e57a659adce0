#pragma once

// XML documents (TNativeXml, TXmlNode) over pugixml and the program's JSON
// documents (TJSONbase, TJSONlist, TJSONobject) as scripts see them.
//
// A document owns its tree. A reference a script holds to a node or an item
// of a tree reads as nil once the document is freed or the node is taken out
// of its tree; it never reaches freed memory. Texts are UTF-8 on both sides.

namespace qx::script {
class Unit;
}

// Members of the classes TcsFunctions registered by name.
void RegisterXmlClassMembers(qx::script::Unit& U);
void RegisterJsonClassMembers(qx::script::Unit& U);
