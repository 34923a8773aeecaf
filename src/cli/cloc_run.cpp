/*
 * Counts source code by running git and cloc as child processes and turning cloc's JSON into
 * counts. countTree gathers file names, from git inside a work tree and from a walk of the folder
 * elsewhere, and passes them to cloc in a temporary list. countChange has cloc compare two commits
 * and afterwards keeps the entries below the given path; gitRange parses the text that names those
 * commits. Both git and cloc go through runProgram, which reports failures in its result instead
 * of throwing. The callers turn such a result into a FileRefused, or, where git merely helps, into
 * a fallback.
 */
#include "cli/cloc_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/cli_session.h"
#include "store/file_descriptor.h"

extern char** environ;

namespace zanto::cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* kClocPackage = "not installed: install the Debian package cloc (apt-get install cloc)";

// Reads both pipes to their ends, whichever has something.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
    // Both pipes are watched together: reading one to its end first could hang, with the child
    // blocked on writing to the other once that is full.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    char buffer[64 * 1024];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // Tested for any event and not just POLLIN, because a pipe whose writer has gone and
            // that holds no data may report POLLHUP alone; the read then returns 0 and closes the
            // entry.
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // poll skips a negative descriptor and sets its revents to 0, so a finished pipe
                // neither wakes the loop nor is counted down twice. The descriptor itself stays
                // open for runProgram to close.
                fds[k].fd = -1;
                --open;
            } else {
                sinks[k]->append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
}

// Cuts at the first line end and trims trailing blanks and carriage returns: "fatal: x \r\nmore"
// gives "fatal: x". Empty text gives "no message", so a caller must not test the result for
// emptiness.
std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line.empty() ? std::string("no message") : line;
}

// Follows symbolic links, so a link to a folder named on the command line counts as that folder. A
// path that cannot be examined is simply not a folder.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Uses lstat, unlike isFolder: a symbolic link is not a regular file here, even when it points to
// one.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The folder of a path, for running git there.
std::string folderOf(const std::string& path) {
    if (isFolder(path)) return path;
    // A bare name such as "a.cpp" has an empty parent, for which "." stands.
    std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// False as well when git is not installed, which sends countTree to its own walk of the folder
// instead of ending the count.
bool insideWorkTree(const std::string& folder) {
    ProgramRun git = runProgram({"git", "-C", folder, "rev-parse", "--is-inside-work-tree"});
    return git.started && git.status == 0 && firstLine(git.out) == "true";
}

// Files below `path` that git tracks, as paths from `path`.
std::vector<std::string> trackedFiles(const std::string& path) {
    const bool folder = isFolder(path);
    // With -z the names end in a zero byte and come unquoted, so blanks and unusual characters
    // survive. The "--" keeps a file name from being read as an option.
    std::vector<std::string> args = {"git", "-C", folderOf(path), "ls-files", "-z", "--"};
    if (!folder) args.push_back(fs::path(path).filename().string());
    ProgramRun git = runProgram(args);
    if (!git.started || git.status != 0) throw FileRefused{path, "git ls-files failed: " + firstLine(git.err)};
    std::vector<std::string> files;
    std::size_t start = 0;
    while (start < git.out.size()) {
        // For "a", zero, "b", zero the names are cut at 0 to 1 and 2 to 3; start then reaches 4,
        // the size, and the loop ends without an empty last name.
        std::size_t end = git.out.find('\0', start);
        if (end == std::string::npos) end = git.out.size();
        files.push_back(git.out.substr(start, end - start));
        start = end + 1;
    }
    return files;
}

// Every file below a folder, the rules' folders not entered.
std::vector<std::string> filesBelow(const std::string& folder, const CountRules& rules) {
    std::vector<std::string> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    if (ec) throw FileRefused{folder, "cannot read: " + ec.message()};
    for (; it != end; it.increment(ec)) {
        if (ec) throw FileRefused{folder, "cannot read: " + ec.message()};
        const fs::directory_entry& entry = *it;
        if (entry.is_symlink(ec)) continue;
        if (entry.is_directory(ec)) {
            // Must come before the iterator's next increment, which would otherwise enter the
            // folder.
            if (rules.excludesFolder(entry.path().filename().string())) it.disable_recursion_pending();
            continue;
        }
        files.push_back(fs::relative(entry.path(), folder, ec).generic_string());
    }
    return files;
}

// True when a folder of this path (from the counted folder) is left out.
bool inExcludedFolder(const std::string& relative, const CountRules& rules) {
    std::size_t start = 0;
    // Looks only at parts followed by a slash: for "a/b/c.txt" it checks "a" and "b" but not
    // "c.txt", so a file that shares its name with an excluded folder stays in.
    for (std::size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1)
        if (rules.excludesFolder(relative.substr(start, slash - start))) return true;
    return false;
}

std::string commaList(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? "" : ",") + item;
    return list;
}

// Runs cloc with these arguments after the common ones; its JSON.
ClocCounts runCloc(std::vector<std::string> args, const std::string& folder) {
    // The program name has to come first, as runProgram starts the first argument. The per-file
    // figures are what countChange later filters by path.
    args.insert(args.begin(), {"cloc", "--quiet", "--json", "--by-file"});
    ProgramRun cloc = runProgram(args, folder);
    if (!cloc.started) {
        if (cloc.startError == ENOENT) throw FileRefused{"cloc", kClocPackage};
        throw FileRefused{"cloc", std::string("cannot be run: ") + std::strerror(cloc.startError)};
    }
    if (cloc.status != 0) throw FileRefused{"cloc", "failed: " + firstLine(cloc.err)};
    // Blank output with status 0 means that nothing was counted, not an error; both callers then
    // find the file list empty and refuse with their own message.
    if (cloc.out.find_first_not_of(" \t\r\n") == std::string::npos) return ClocCounts{};
    try {
        return readClocCounts(cloc.out, true);
    } catch (const CountsError& e) {
        throw FileRefused{"cloc", "output not understood: " + e.reason};
    }
}

// A file that holds the names, one a line, removed again when it goes.
class ListFile {
public:
    explicit ListFile(const std::vector<std::string>& names) {
        std::error_code ec;
        fs::path folder = fs::temp_directory_path(ec);
        path_ = (ec ? fs::path("/tmp") : folder) / "zanto-files-XXXXXX";
        // mkstemp replaces the X characters in the buffer it is given, so it gets a writable copy,
        // and path_ takes the real name from that copy afterwards.
        std::string pattern = path_.string();
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw CommandFailed{"cannot make a list of files in " + path_.parent_path().string()};
        FileDescriptor owned(fd);
        path_ = pattern;
        std::string text;
        for (const std::string& name : names) text += name + "\n";
        for (std::size_t done = 0; done < text.size();) {
            ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // The destructor does not run for an object whose constructor throws, so the file is
            // removed here before the exception leaves.
            if (n <= 0) {
                ::unlink(path_.c_str());
                throw CommandFailed{"cannot write a list of files in " + path_.parent_path().string()};
            }
            done += static_cast<std::size_t>(n);
        }
    }
    ~ListFile() { ::unlink(path_.c_str()); }
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

}  // namespace

// Runs argv[0], looked up on PATH, to its end and collects both outputs in memory. A start failure
// leaves started unset and an error number in startError; a program that ran and failed shows in
// status. An empty folder means the current one.
ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& folder) {
    ProgramRun run;
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps the pipe ends themselves out of the child; the copies made by dup2 as
    // descriptors 1 and 2 do not carry the flag and stay open there.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        run.startError = errno;
        return run;
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        run.startError = errno;
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is empty for the child, so it can neither wait for the terminal nor eat input
    // meant for this program.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    // The parent's write ends have to be closed before drain: while one is open, read never
    // reports the end of the pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned != 0) {
        // posix_spawnp returns the error number itself and does not report it through errno.
        run.startError = spawned;
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return run;
    }
    run.started = true;
    drain(outPipe[0], errPipe[0], run.out, run.err);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    // Waiting comes after draining, since a child with more output than a pipe holds cannot exit
    // until it is read.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and gets -1, which callers treat as a failure
    // like any other nonzero value.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A program that the child could not start (posix_spawnp of an older C
    // library reports it as exit status 127).
    if (run.status == 127 && run.out.empty() && run.err.empty()) {
        run.started = false;
        run.startError = ENOENT;
    }
    return run;
}

// Needs at least one path, because the refusals name the first one. The paths are pooled into a
// single cloc run.
ClocCounts countTree(const std::vector<std::string>& paths, const CountRules& rules) {
    std::vector<std::string> files;
    long long leftOut = 0;
    for (const std::string& path : paths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            throw FileRefused{path, std::string("cannot count: ") + std::strerror(errno)};
        const bool folder = S_ISDIR(st.st_mode);
        std::vector<std::string> below;
        if (insideWorkTree(folderOf(path))) {
            below = trackedFiles(path);
        } else if (folder) {
            below = filesBelow(path, rules);
        } else {
            below = {fs::path(path).filename().string()};
        }
        for (const std::string& name : below) {
            // A name with a line end cannot stand in cloc's list.
            if (name.find('\n') != std::string::npos) continue;
            if (folder && inExcludedFolder(name, rules)) {
                ++leftOut;
                continue;
            }
            // For a single file the path is used as given; the name in the list just says that the
            // file is to be counted.
            const std::string file = folder ? joined(path, name) : path;
            // Git also lists tracked files that were deleted from the work tree, symbolic links
            // and submodule folders; this drops them.
            if (isRegularFile(file)) files.push_back(file);
        }
    }
    if (files.empty()) throw FileRefused{paths.front(), "no files to count"};
    ListFile list(files);
    // Run in the current folder, so that relative paths in the list still resolve. The list object
    // has to outlive this call, as its destructor removes the file.
    ClocCounts counts = runCloc({"--list-file=" + list.path()}, {});
    if (counts.files.empty()) throw FileRefused{paths.front(), "cloc found no source code to count"};
    counts.uncountedFolderFiles = leftOut;
    return counts;
}

// "v1..v2" gives base "v1" and head "v2"; "v1.." and "v1" both give head "HEAD"; "..v2" is refused
// for its empty base.
GitRange gitRange(const std::string& text) {
    GitRange range;
    std::size_t dots = text.find("..");
    if (text.find("...") != std::string::npos)
        throw UsageError{"'--git' takes BASE..HEAD or BASE, not a three-dot range: '" + text + "'"};
    if (dots == std::string::npos) {
        range = {text, "HEAD"};
    } else {
        range = {text.substr(0, dots), text.substr(dots + 2)};
        if (range.head.empty()) range.head = "HEAD";
    }
    // A name starting with a dash would reach git as an option. The head is never empty here, so
    // its first character can be read.
    if (range.base.empty() || range.base[0] == '-' || range.head[0] == '-')
        throw UsageError{"'--git' needs BASE..HEAD or BASE (two commits), not '" + text + "'"};
    return range;
}

ClocCounts countChange(const std::string& path, const GitRange& range, const CountRules& rules) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw FileRefused{path, std::string("cannot count: ") + std::strerror(errno)};
    const std::string folder = folderOf(path);
    ProgramRun top = runProgram({"git", "-C", folder, "rev-parse", "--show-toplevel", "--show-prefix"});
    if (!top.started) throw FileRefused{"git", "not installed: install the Debian package git (apt-get install git)"};
    if (top.status != 0) throw FileRefused{path, "not in a git work tree"};
    const std::string topFolder = firstLine(top.out);
    // Git prints two lines, the top folder and the path from there to the folder, such as
    // "src/cli/" with its slash, or an empty line at the top. The second line is taken directly,
    // since firstLine would turn an empty one into "no message".
    std::string prefix = top.out.substr(top.out.find('\n') + 1);
    prefix = prefix.substr(0, prefix.find('\n'));
    if (!isFolder(path)) prefix += fs::path(path).filename().string();

    std::string commits[2];
    const std::string* names[2] = {&range.base, &range.head};
    for (int k = 0; k < 2; ++k) {
        // The suffix resolves an annotated tag to its commit and makes git fail for anything that
        // is not one, so cloc receives plain commit ids.
        ProgramRun git =
            runProgram({"git", "-C", topFolder, "rev-parse", "--verify", "--quiet", *names[k] + "^{commit}"});
        if (git.status != 0) throw FileRefused{*names[k], "not a commit of the repository at " + topFolder};
        commits[k] = firstLine(git.out);
    }

    std::vector<std::string> args = {"--git", "--diff", commits[0], commits[1]};
    // The options are left out for empty lists, so cloc never gets one without a value.
    if (!rules.excludedFolders.empty()) args.push_back("--exclude-dir=" + commaList(rules.excludedFolders));
    if (!rules.excludedLanguages.empty()) args.push_back("--exclude-lang=" + commaList(rules.excludedLanguages));
    ClocCounts counts = runCloc(args, topFolder);
    counts.change = true;
    // Only the files below the path count.
    std::vector<CountedFile> kept;
    // Paths in the result start at the top folder, hence the comparison with prefix. Excluded
    // folders are looked for after the prefix, so a path that itself lies in a folder of such a
    // name can still be counted.
    for (CountedFile& f : counts.files)
        if (f.path.compare(0, prefix.size(), prefix) == 0 && !inExcludedFolder(f.path.substr(prefix.size()), rules))
            kept.push_back(std::move(f));
    counts.files = std::move(kept);
    if (counts.files.empty())
        throw FileRefused{range.base + ".." + range.head, "the change touches no code below " + path};
    return counts;
}

// Inside a work tree this is the name of its top folder, whatever path below it was given;
// elsewhere it is the last part of the path made absolute.
std::string countedFolderName(const std::string& path) {
    const std::string folder = folderOf(path);
    ProgramRun top = runProgram({"git", "-C", folder, "rev-parse", "--show-toplevel"});
    std::error_code ec;
    fs::path named = top.started && top.status == 0 ? fs::path(firstLine(top.out)) : fs::absolute(path, ec);
    // For "." in /home/work the absolute path "/home/work/." normalizes to "/home/work/", which
    // has no file name; its parent "/home/work" then yields "work".
    named = named.lexically_normal();
    if (!named.has_filename()) named = named.parent_path();
    return named.filename().string();
}

}  // namespace zanto::cli
