#pragma once

#include <cstddef>
#include <span>

// The main menu bar as data. Items are listed depth first; `level` is the nesting depth (0 for the
// menus of the bar itself). An item with id 0 and a text opens a submenu holding the following
// items of the next level; an item with id 0 and no text is a separator. A letter a text shows in
// parentheses is its mnemonic, marked with "&" ("読み込み(&R)..." shows "読み込み(R)..." and opens
// with R).
struct NaMenuItem {
    int level;
    unsigned id;
    const char* text;
};

namespace NaMenuTable {

std::span<const NaMenuItem> mainMenu();

// The menu text of a command in the main menu, or nullptr when the menu does not hold it.
const char* menuText(unsigned id);

// A menu text cut before its first "(&", or else before its first "..." (the short title that
// dialogs and the selection prompt use).
std::size_t shortTitleLength(const char* text);

}  // namespace NaMenuTable
