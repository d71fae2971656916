// Placeholders until number formatting is written; this file goes then.
#include "engine/engine.h"
namespace kerv {
void op_comma(Engine&) {}
void op_txtnum(Engine&) {}
}  // namespace kerv
