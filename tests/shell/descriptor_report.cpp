// The program the detached-start test starts: once it runs, it writes the numbers of the
// descriptors it holds, space-separated on one line, to the file named by its argument (through
// a neighbour renamed into place, so a reader never sees half a line), then waits up to a minute
// to be ended. It counts only what it was given: the loader's files are closed before main.

#include <cstdio>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    std::vector<int> numbers;
    DIR *listing = ::opendir("/proc/self/fd");
    if (!listing)
        return 3;
    const int own = ::dirfd(listing);
    while (const dirent *entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.')
            continue;
        const int number = std::stoi(entry->d_name);
        if (number != own)
            numbers.push_back(number);
    }
    ::closedir(listing);

    std::string line;
    for (size_t i = 0; i < numbers.size(); ++i)
        line += (i ? " " : "") + std::to_string(numbers[i]);
    line += '\n';
    const std::string target = argv[1];
    const std::string part = target + ".part";
    FILE *out = std::fopen(part.c_str(), "w");
    if (!out)
        return 4;
    const bool written = std::fputs(line.c_str(), out) >= 0;
    if (std::fclose(out) != 0 || !written || std::rename(part.c_str(), target.c_str()) != 0)
        return 5;
    ::sleep(60);
    return 0;
}
