// Which way this build of the engine takes each line. The programs take the fast paths; the
// step-by-step build (ORBA_STEP_BY_STEP, made only for the differential test and its fuzz
// target) reads every line with the careful reader, formats every code in FuncBuffer and
// appends it, measures every text where the steps measure it and stores every line through
// LineBuffer, so that what the fast paths print can be judged against it.
#pragma once

namespace kerv {

#ifdef ORBA_STEP_BY_STEP
inline constexpr bool kStepByStep = true;
#else
inline constexpr bool kStepByStep = false;
#endif

}  // namespace kerv
