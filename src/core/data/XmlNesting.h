#pragma once

// How deep the elements of an XML tree nest. The parser takes any depth
// without recursion, but the code that walks a tree of a file from outside
// (a Word document, a script's XML) recurses: 100,000 nested elements of an
// 11 KB file would take the stack with them. Readers ask this before they
// walk and refuse a deeper file; the walk here needs no stack of its own.
//
//   if (XmlNestingDeeperThan(doc, kMaxXmlNesting)) throw ...;
//
// Header only: the libraries that parse XML link the parser themselves.

#include <pugixml.hpp>

#include <cstddef>

// Deeper than any document a program writes; far below what the stack takes.
inline constexpr std::size_t kMaxXmlNesting = 512;

// True when some node lies more than `limit` levels below `root` (its
// children are level 1). Stops at the first such node.
inline bool XmlNestingDeeperThan(const pugi::xml_node& root, std::size_t limit) {
    std::size_t depth = 0;
    pugi::xml_node n = root.first_child();
    if (!n) return false;
    depth = 1;
    while (n) {
        if (depth > limit) return true;
        if (pugi::xml_node c = n.first_child()) {
            n = c;
            ++depth;
            continue;
        }
        // Up until a node with a next sibling, never above the root.
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
            if (n == root || depth == 0) return false;
        }
        if (n) n = n.next_sibling();
    }
    return false;
}
