// A set of pages: its requests, laid out by sheet/set_layout.h, and drawing
// them on many threads while handing them on in order.
//
// The pages are drawn in jobs that share nothing (book/book_page.h): a page,
// or a puzzle with its answer of the same picture, whose mesh is painted
// once for both. A pool of worker threads draws the jobs, each from start
// to end on one thread with its own band rows and records in memory. The
// pages are handed to the caller one after the other in the set's order,
// whatever the number of threads and whichever finishes first, so every
// output is the same with one thread or many. At most a window of pages is
// drawn ahead of the one the caller is waiting for, and the answers drawn
// with their puzzles long before their turn (every answer, puzzles first)
// are bounded too, so memory stays bounded however long the set is and
// however many threads draw it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "book/book_page.h"
#include "sheet/set_layout.h"

namespace tamblo {

// The pages of `seeds`, each of its maze in `mazes`, laid out by `layout`
// (sheet/set_layout.h), numbered from 1 in the order of the seeds, each
// looking as `look` says, in the book's face (sheet/set_requests.h).
// REQUIRES: a maze for each seed.
std::vector<PageRequest> LayOutSet(const std::vector<std::string>& seeds,
                                   const std::vector<SeedMaze>& mazes, const SetLayout& layout,
                                   const SetLook& look);
// The same, every seed of the layout's scene and puzzles.
std::vector<PageRequest> LayOutSet(const std::vector<std::string>& seeds, const SetLayout& layout,
                                   const SetLook& look);

// The pages drawn together: the indices of a job's pages, in order.
using PageJob = std::vector<std::size_t>;

// The jobs of a set of pages, in the order of their first pages: a 1-up
// puzzle with the 1-up answer of the same seed and picture as one job, every
// other page on its own. An answer is drawn with its puzzle only while at
// most `kept_ahead` such answers come later than the pages drawn ahead of
// the one taken (puzzles first, every answer waits for the last puzzle).
std::vector<PageJob> JobsOfSet(const std::vector<PageRequest>& requests, std::size_t kept_ahead);

// What is done with each page: `finish` on the thread that drew it, for
// work that concerns that page alone (its own file, say); then `take` on
// the calling thread, in the set's order.
using PageStep = std::function<void(std::size_t, DrawnPage&)>;

// Draws every page into `outputs` on `jobs` threads (at least 1), finishes
// it there and takes it in order. Where the system makes fewer threads (a
// limit on processes or on memory), those it makes draw the set; where it
// makes none, the set ends with a std::system_error giving the system's
// reason.
// A page that fails to draw or finish, or a take that throws, ends the set
// with that exception once the pages before it have been taken; the
// threads are stopped and joined first. The threads take no signals:
// whatever the process is sent reaches the calling thread.
void DrawSet(const std::vector<PageRequest>& requests, const PageOutputs& outputs, int jobs,
             const PageStep& finish, const PageStep& take);
// The same, with what is made of each page: `outputs` holds one for each.
void DrawSet(const std::vector<PageRequest>& requests, const std::vector<PageOutputs>& outputs,
             int jobs, const PageStep& finish, const PageStep& take);

// How many answers drawn with their puzzles may wait for their turn: a
// share of the memory available, 128 at most.
std::size_t AnswersKeptAhead();

// How many pages `threads` threads may have in flight, drawn ahead of the
// one being taken or being drawn: two a thread, fewer where the memory
// available (or the process's memory limit) would not hold them; at least 1.
std::size_t PagesInFlight(std::size_t threads);

// The number of processors this process may run on.
int AvailableProcessors();

}  // namespace tamblo
