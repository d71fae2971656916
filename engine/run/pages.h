// Page table and output sequencing.
#pragma once
#include <cstdint>

namespace kerv {

struct Engine;

void init_page_table(Engine& e);
// Where the page being filled starts in the store.
std::uint32_t page_top(const Engine& e);
// The first byte in [from, to) that is not a line feed, or to: line feeds alone print
// nothing (those at the top of an addendum page are not even sent).
std::uint32_t first_print(Engine& e, std::uint32_t from, std::uint32_t to);
// True when the page being filled holds a line with something on it: a byte other than a
// line feed, and a line feed behind it.
bool page_holds_line(Engine& e);
// Ends the current page at the position and starts the next one there.
void end_page(Engine& e, std::uint32_t position);
void open_outdev(Engine& e);
void send_pages(Engine& e);

void op_page(Engine& e);
void op_pageno(Engine& e);
void op_auto_formfeed_on(Engine& e);
void op_auto_formfeed_off(Engine& e);

}  // namespace kerv
