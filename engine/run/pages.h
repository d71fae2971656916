// Page table and output sequencing.
#pragma once
#include <cstdint>

namespace kerv {

struct Engine;

void init_page_table(Engine& e);
// Ends the current page at the position and starts the next one there.
void end_page(Engine& e, std::uint32_t position);
void open_outdev(Engine& e);
void send_pages(Engine& e);

void op_page(Engine& e);
void op_pageno(Engine& e);
void op_auto_formfeed_on(Engine& e);
void op_auto_formfeed_off(Engine& e);

}  // namespace kerv
