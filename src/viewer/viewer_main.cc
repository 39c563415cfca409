// tamblo-view: the page of a TAMBLO.LST as PNG, preview or PDF.
#include <iostream>
#include <span>

#include "viewer/viewer_cli.h"

int main(int argc, char** argv) {
  return tamblo::RunViewer(std::span<char*>(argv, static_cast<std::size_t>(argc)), std::cout,
                           std::cerr);
}
