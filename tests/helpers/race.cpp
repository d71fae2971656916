// What a hostile local user does to the directories the programs work in, for a bounded time:
//   race swap MS A B              exchanges the names A and B (renameat2 RENAME_EXCHANGE)
//   race resize MS FILE SMALL BIG  cuts the file to SMALL bytes and grows it to BIG, again
// in a loop until MS milliseconds have passed. Prints how many rounds were made.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: race swap MS A B | race resize MS FILE SMALL BIG\n");
    return 2;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atol(argv[2]));
  unsigned long rounds = 0;
  if (std::strcmp(argv[1], "swap") == 0) {
    while (std::chrono::steady_clock::now() < end) {
      if (renameat2(AT_FDCWD, argv[3], AT_FDCWD, argv[4], RENAME_EXCHANGE) != 0) {
        std::perror("renameat2");
        return 1;
      }
      ++rounds;
    }
    // An even number of exchanges: both names stand where they stood.
    if (rounds % 2 == 1 && renameat2(AT_FDCWD, argv[3], AT_FDCWD, argv[4], RENAME_EXCHANGE) == 0)
      ++rounds;
  } else if (std::strcmp(argv[1], "resize") == 0 && argc == 6) {
    const int fd = open(argv[3], O_WRONLY);
    if (fd < 0) {
      std::perror(argv[3]);
      return 1;
    }
    const off_t small = std::atoll(argv[4]), big = std::atoll(argv[5]);
    while (std::chrono::steady_clock::now() < end) {
      if (ftruncate(fd, small) != 0 || ftruncate(fd, big) != 0) {
        std::perror("ftruncate");
        return 1;
      }
      ++rounds;
    }
  } else {
    std::fprintf(stderr, "race: unknown mode %s\n", argv[1]);
    return 2;
  }
  std::printf("%lu\n", rounds);
  return 0;
}
