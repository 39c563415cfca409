// What libFuzzer calls in a fuzz target, and what replay_main.cc calls in
// its place in the ordinary test build: the target is given one input at a
// time and returns 0.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
