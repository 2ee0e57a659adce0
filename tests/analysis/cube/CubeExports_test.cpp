#include "analysis/cube/CubeExports.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

// A vertical tab or a form feed pasted into a goods name reaches the cube's
// grid; the XML exports leave it out, so that the files open.
TEST(CubeExports, XmlExportsLeaveOutCharactersXmlForbids) {
    CubeGridTable t;
    CubeGridTable::Cell name;
    name.Text = "Молоко\v 3,2%\f <опт> & \"ко\"";
    name.Kind = THierCubeGrid::CellKind::RowHeader;
    t.Rows = {{name}};
    t.FixedRows = 0;
    t.FixedCols = 1;
    for (const std::string& xml : {CubeXmlSpreadsheet(t), CubeXmlAnalysis(t), CubeSvg(t)}) {
        EXPECT_EQ(xml.find_first_of("\v\f"), std::string::npos) << xml;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
        bool found = false;
        for (pugi::xpath_node n : doc.select_nodes("//text()"))
            if (std::string(n.node().value()) == "Молоко 3,2% <опт> & \"ко\"") found = true;
        EXPECT_TRUE(found) << xml;
    }
}
