#include <unistd.h>

#include <iostream>
#include <span>

#include "book/book_cli.h"

int main(int argc, char** argv) {
  return tamblo::RunBook(std::span<char*>(argv, static_cast<std::size_t>(argc)), std::cout,
                         std::cerr, STDERR_FILENO);
}
