// SPDX-License-Identifier: GPL-3.0-or-later
// Check Site and Check Page: every page's links, targets and markup, on all cores, with progress and cancel.
#include "site/SiteCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "authoring/PageNames.h"
#include "common/AsciiCase.h"
#include "site/LinkValue.h"
#include "site/SiteFolder.h"
#include "site/SiteTexts.h"

namespace site {

// Checks a site's pages, or the bytes of one page, and gathers what is wrong with their links,
// targets and markup into a report. A site check walks the folder, lets worker threads fill one
// result slot per page, then joins the slots on the calling thread, because a target in another
// page can be judged only once that page has been read. A single page goes through the same link
// rules, but reads the pages it links to on demand. The two sides share CheckControl, whose
// atomics carry the cancel flag inwards and the progress outwards. A cancelled check gives up its
// partial findings and returns a report that says just that.
Progress CheckControl::progress() const {
    Progress p;
    p.stage = static_cast<Progress::Stage>(stage_.load(std::memory_order_relaxed));
    p.done = done_.load(std::memory_order_relaxed);
    p.total = total_.load(std::memory_order_relaxed);
    return p;
}

// The three stores are relaxed and separate, so a watcher on another thread may briefly pair the
// new total with the old stage. The callback runs after all three, on the storing thread, and so
// sees them together.
void CheckControl::enter(Progress::Stage stage, std::size_t total) {
    total_.store(total, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    stage_.store(static_cast<int>(stage), std::memory_order_relaxed);
    if (onProgress) onProgress(progress());
}

// Counting and reporting are two steps: when two workers step from 4 at once, both callbacks may
// say 6, or the one with 6 may arrive before the one with 5. Watchers must not rely on getting
// each number in order.
void CheckControl::step() {
    done_.fetch_add(1, std::memory_order_relaxed);
    if (onProgress) onProgress(progress());
}

namespace {

// The window number under which a page's names are scanned: each page has lists of its own.
constexpr int scanWindow = 1;

// A "#name" in another page, looked up when every page has been read.
struct LaterTarget {
    std::string page;  // the linked page, as it stands on disk
    std::string name;
    std::string attribute, value;
    // Where the link stands in the page that holds it, not a place in the linked page.
    int line = 0, column = 0;
};

// One slot per page, written by the single thread that took that page, so it needs no lock. Empty
// `names` means the page's targets are unknown, which is different from a page that was read and
// has none.
struct PageResult {
    std::vector<SiteProblem> problems;
    std::vector<SiteProblem> remote;
    std::vector<LaterTarget> later;
    std::vector<std::string> linksTo;           // other pages it links to
    std::optional<authoring::PageNames> names;  // its targets, when it could be read
};

// The targets of a page by the page's own link scan: the same rules as the
// names the editor collects when it opens the page.
authoring::PageNames targetsOf(std::string_view bytes) {
    authoring::PageNames names;
    authoring::collectLinksAndTargets(names, scanWindow, bytes);
    return names;
}

// The name is tried as written first, then percent-decoded, so "#a%20b" finds a target called "a
// b" as well as one literally called "a%20b". The second lookup is skipped when decoding changes
// nothing.
bool defines(const authoring::PageNames& names, std::string_view name) {
    if (names.targets.has(scanWindow, name, true)) return true;
    const std::string decoded = percentDecoded(name);
    return decoded != name && names.targets.has(scanWindow, decoded, true);
}

// Line and column 0 mark a problem of the page as a whole, such as one that could not be read.
SiteProblem problem(std::string_view file, int line, int column, std::string text, ProblemKind kind) {
    SiteProblem p;
    p.file = std::string(file);
    p.line = line;
    p.column = column;
    p.text = std::move(text);
    p.kind = kind;
    return p;
}

// Reads a whole page, refusing what is not a regular file and what is larger
// than the limit before reading it. Nothing on the way blocks: a pipe named
// "x.htm" is opened without waiting for a writer.
bool readPage(const std::string& path, std::uint64_t limit, const std::atomic<bool>& cancel, std::string& bytes,
              std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = errno == ELOOP ? texts::linkLoop() : texts::cannotRead(reasonOf(errno));
        return false;
    }
    // Asks the open descriptor, not the path, so the type and size belong to the very file that is
    // read below, even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The reason is taken before the close, which may itself change errno.
        why = texts::cannotRead(reasonOf(errno));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = texts::notRegularFile();
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // A page of exactly the limit is accepted; one byte more is refused.
    if (size > limit) {
        why = texts::pageTooLarge(size, limit);
        ::close(fd);
        return false;
    }
    bytes.clear();
    // The size is just a hint for the allocation. Reading goes on to the end of the file, so one
    // that shrinks or grows meanwhile is still taken as it is.
    bytes.reserve(static_cast<std::size_t>(size));
    constexpr std::size_t chunk = 1024 * 1024;
    char buffer[64 * 1024];
    for (;;) {
        // Leaves `why` empty, which is how checkFile tells a cancelled read from a failed one;
        // callers therefore pass it in empty.
        if (cancel.load(std::memory_order_relaxed)) {
            ::close(fd);
            return false;
        }
        std::size_t got = 0;
        // The cancel flag is looked at about once per MiB, that is after 16 full reads of 64 KiB.
        while (got < chunk) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal interrupted the read before any byte came; nothing is lost by asking again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = texts::cannotRead(reasonOf(errno));
                ::close(fd);
                return false;
            }
            if (n == 0) {
                ::close(fd);
                return true;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
            got += static_cast<std::size_t>(n);
            if (bytes.size() > limit) {  // it grew while being read
                why = texts::pageTooLarge(bytes.size(), limit);
                ::close(fd);
                return false;
            }
        }
    }
}

// What every page's check needs.
struct Context {
    const SiteFolder& folder;
    const CheckOptions& options;
    const std::atomic<bool>& cancel;
};

// The links, targets and markup of one page's bytes. Links to pages' targets
// are left in `later`, except those to the page itself.
void checkBytes(const Context& c, const std::string& file, std::string_view bytes, PageResult& out) {
    // A NUL byte marks the page as binary. Returning before `names` is set keeps it out of the
    // count of checked pages and keeps links to its targets from being called wrong.
    if (std::memchr(bytes.data(), '\0', bytes.size())) {
        out.problems.push_back(problem(file, 0, 0, texts::binaryPage(), ProblemKind::NotChecked));
        return;
    }
    // Collected before the links are walked, since links within the page are judged against it
    // straight away.
    out.names = targetsOf(bytes);
    PageMarkup markup = readMarkup(bytes, c.options.markup, c.cancel);
    if (markup.cancelled) return;
    for (MarkupNote& n : markup.notes)
        out.problems.push_back(problem(file, n.line, n.column, std::move(n.text), ProblemKind::Markup));

    const std::string_view pageFolder = folderOf(file);
    for (const PageLink& link : markup.links) {
        const LinkValue v = parseLinkValue(link.value);
        const auto add = [&](std::string text, ProblemKind kind) {
            out.problems.push_back(problem(file, link.line, link.column, std::move(text), kind));
        };
        if (v.kind == LinkValue::Kind::Remote) {
            out.remote.push_back(
                problem(file, link.line, link.column, texts::remote(link.attribute, link.value), ProblemKind::Remote));
            continue;
        }
        // A bare "#" has an empty fragment and needs no target.
        if (v.kind == LinkValue::Kind::SamePage) {
            if (!v.fragment.empty() && !defines(*out.names, v.fragment))
                add(texts::missingTargetHere(link.attribute, link.value, v.fragment), ProblemKind::MissingTarget);
            continue;
        }
        const std::optional<std::string> path = resolveLinkPath(pageFolder, v);
        if (!path) {
            add(texts::outsideSite(link.attribute, link.value), ProblemKind::OutsideSite);
            continue;
        }
        // Compared before the disk is asked, so a page that has not been saved yet is not reported
        // as missing when it links to itself.
        if (*path == file) {
            // The page itself, saved or not: its own text has the targets.
            if (!v.fragment.empty() && !defines(*out.names, v.fragment))
                add(texts::missingTargetHere(link.attribute, link.value, v.fragment), ProblemKind::MissingTarget);
            continue;
        }
        SiteFolder::Found found = c.folder.find(*path);
        // A slash at the end promises a folder: "notes.htm/" counts as missing even though the
        // file notes.htm is there.
        if (found.how == SiteFolder::Found::How::Missing || found.type == EntryType::Broken ||
            found.type == EntryType::Loop || (v.endsInSlash && found.type != EntryType::Folder)) {
            add(texts::missingFile(link.attribute, link.value), ProblemKind::MissingFile);
            continue;
        }
        // Ends this link here: its target is not checked and it does not count as a link to the
        // page, so a page reached just through wrongly cased links is also listed as unlinked.
        if (found.how == SiteFolder::Found::How::OtherCase) {
            add(texts::letterCase(link.attribute, link.value, found.actual), ProblemKind::LetterCase);
            continue;
        }
        std::string target = std::move(found.actual);
        if (found.type == EntryType::Folder) {
            // A server answers a folder with its index page.
            std::string index;
            // The order is the preference: "docs" becomes "docs/index.html" when both index pages
            // exist. An empty target is the site folder itself, so no slash is put in front. The
            // name must match in case and be a file.
            for (const char* name : {"index.html", "index.htm"}) {
                const std::string candidate = target.empty() ? name : target + "/" + name;
                const SiteFolder::Found f = c.folder.find(candidate);
                if (f.how == SiteFolder::Found::How::Exact && f.type == EntryType::File) {
                    index = candidate;
                    break;
                }
            }
            if (index.empty()) {
                add(texts::folderLink(link.attribute, link.value), ProblemKind::FolderLink);
                continue;
            }
            target = std::move(index);
        }
        // Links to images and other files are finished once the file is found; targets and
        // incoming links are followed for pages alone.
        if (!isPageName(target)) continue;
        // A folder link can lead back to this page: in docs/index.html a link to its own folder
        // resolves to "docs", which the earlier comparison does not catch, and becomes
        // docs/index.html here.
        if (target == file) {
            if (!v.fragment.empty() && !defines(*out.names, v.fragment))
                add(texts::missingTargetHere(link.attribute, link.value, v.fragment), ProblemKind::MissingTarget);
            continue;
        }
        // Must come before `target` is moved into linksTo below.
        if (!v.fragment.empty())
            out.later.push_back(LaterTarget{target, v.fragment, link.attribute, link.value, link.line, link.column});
        out.linksTo.push_back(std::move(target));
    }
}

void checkFile(const Context& c, const std::string& file, PageResult& out) {
    std::string bytes;
    std::string why;
    // Memory running out is handled per page, because an exception that leaves a thread's function
    // ends the whole program.
    try {
        if (!readPage(c.folder.pathOf(file), c.options.largestPage, c.cancel, bytes, why)) {
            if (!why.empty()) out.problems.push_back(problem(file, 0, 0, std::move(why), ProblemKind::NotChecked));
            return;
        }
        checkBytes(c, file, bytes, out);
    } catch (const std::bad_alloc&) {
        // Drops the half-filled result, names included, so the page appears solely as not checked.
        out = PageResult{};
        out.problems.push_back(problem(file, 0, 0, texts::cannotRead(reasonOf(ENOMEM)), ProblemKind::NotChecked));
    }
}

// Zero in the options asks for one thread per core, and hardware_concurrency() may itself answer
// 0, which becomes 1. More threads than pages would idle: 8 cores and 3 pages give 3. No pages
// still give 1.
unsigned threadsFor(const CheckOptions& options, std::size_t pages) {
    unsigned n = options.threads ? options.threads : std::thread::hardware_concurrency();
    if (n == 0) n = 1;
    if (n > pages) n = static_cast<unsigned>(pages ? pages : 1);
    return n;
}

// Runs work(i) for every i below count on the threads, each taking the next
// index when it is done with one: pages of very different sizes even out.
template <typename Work>
void shareOut(std::size_t count, unsigned threads, CheckControl& control, const Work& work) {
    // The atomic add hands each index to one thread. Relaxed order is enough, as the results are
    // read after the joins, which make them visible.
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (;;) {
            if (control.cancelled()) return;
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) return;
            work(i);
            control.step();
        }
    };
    // The calling thread works too, so 4 threads mean a pool of 3.
    std::vector<std::thread> pool;
    pool.reserve(threads > 0 ? threads - 1 : 0);
    for (unsigned t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those there share the pages
        }
    }
    // Even if no extra thread could be started, this call alone gets through all the indexes.
    run();
    // The threads use `next` and `run` by reference, so they must end before this function
    // returns.
    for (std::thread& t : pool) t.join();
}

bool byPlace(const SiteProblem& a, const SiteProblem& b) {
    if (a.file != b.file) return a.file < b.file;
    if (a.line != b.line) return a.line < b.line;
    return a.column < b.column;
}

void sortReport(SiteReport& report) {
    std::stable_sort(report.problems.begin(), report.problems.end(), byPlace);
    std::stable_sort(report.notChecked.begin(), report.notChecked.end(), byPlace);
    std::stable_sort(report.unlinked.begin(), report.unlinked.end(), byPlace);
}

SiteReport cancelledReport(const std::string& folder) {
    SiteReport r;
    r.folder = folder;
    r.cancelled = true;
    return r;
}

// Matches at the top of the site alone, as `file` is the path below it: "docs/index.html" still
// needs a link from another page.
bool isSiteIndex(std::string_view file) {
    return common::ascii::equalsIgnoringCase(file, "index.html") ||
           common::ascii::equalsIgnoringCase(file, "index.htm");
}

void addMissingTarget(std::vector<SiteProblem>& problems, const std::string& file, const LaterTarget& t) {
    problems.push_back(problem(file, t.line, t.column, texts::missingTarget(t.attribute, t.value, t.name, t.page),
                               ProblemKind::MissingTarget));
}

}  // namespace

SiteReport checkSite(const std::string& folder, const CheckOptions& options, CheckControl& control) {
    SiteFolder site(folder);
    control.enter(Progress::Stage::Searching, 0);
    // The walk is handed the `done` counter, so progress moves while the total is still 0.
    SiteFolder::Walk walk = site.walk(control.flag(), &control.counter());
    if (walk.cancelled || control.cancelled()) return cancelledReport(folder);

    const std::vector<std::string>& pages = walk.pages;
    // Sized before the threads start and not resized afterwards, so each worker can write to its
    // own element while others write to theirs.
    std::vector<PageResult> results(pages.size());
    control.enter(Progress::Stage::Checking, pages.size());
    const Context context{site, options, control.flag()};
    shareOut(pages.size(), threadsFor(options, pages.size()), control,
             [&](std::size_t i) { checkFile(context, pages[i], results[i]); });
    if (control.cancelled()) return cancelledReport(folder);

    control.enter(Progress::Stage::Linking, pages.size());
    SiteReport report;
    report.folder = folder;
    report.problems = std::move(walk.problems);
    // The keys are views into the strings of walk.pages, which must stay unchanged while this map
    // is in use.
    std::unordered_map<std::string_view, std::size_t> pageIndex;
    pageIndex.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) pageIndex.emplace(pages[i], i);

    std::vector<std::size_t> linkedFrom(pages.size(), 0);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PageResult& r = results[i];
        if (r.names) ++report.pagesChecked;
        for (SiteProblem& p : r.problems) report.problems.push_back(std::move(p));
        for (SiteProblem& p : r.remote) report.notChecked.push_back(std::move(p));
        // Repeated links raise the count more than once, which does no harm: it is just compared
        // with zero below. Linked pages that the walk did not list are passed over.
        for (const std::string& to : r.linksTo) {
            const auto it = pageIndex.find(to);
            if (it != pageIndex.end() && it->second != i) ++linkedFrom[it->second];
        }
        for (const LaterTarget& t : r.later) {
            const auto it = pageIndex.find(t.page);
            // A page that could not be read has no known targets: nothing is said about them.
            if (it == pageIndex.end() || !results[it->second].names) continue;
            if (!defines(*results[it->second].names, t.name)) addMissingTarget(report.problems, pages[i], t);
        }
    }
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (linkedFrom[i] == 0 && !isSiteIndex(pages[i]))
            report.unlinked.push_back(problem(pages[i], 0, 0, texts::unlinked(), ProblemKind::Unlinked));
    sortReport(report);
    control.enter(Progress::Stage::Done, pages.size());
    return report;
}

SiteReport checkPage(const std::string& folder, const std::string& page, std::string_view bytes,
                     const CheckOptions& options, CheckControl& control) {
    // The page's path below the folder, or its own folder as the site.
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::string file;
    // The character after the prefix must be a slash. With root "/w/site", "/w/site/docs/a.htm"
    // gives "docs/a.htm", while "/w/site2/a.htm" shares the prefix but has '2' there and falls to
    // the branch below.
    if (!root.empty() && page.size() > root.size() + 1 && page.compare(0, root.size(), root) == 0 &&
        page[root.size()] == '/') {
        file = page.substr(root.size() + 1);
    } else {
        const std::size_t slash = page.rfind('/');
        // "a.htm" gives the root ".", "/a.htm" gives "/", and "/w/x/a.htm" gives "/w/x".
        root = slash == std::string::npos ? "." : slash == 0 ? "/" : page.substr(0, slash);
        file = slash == std::string::npos ? page : page.substr(slash + 1);
    }
    SiteFolder site(root);
    control.enter(Progress::Stage::Checking, 1);
    const Context context{site, options, control.flag()};
    PageResult result;
    try {
        if (bytes.size() > options.largestPage)
            result.problems.push_back(
                problem(file, 0, 0, texts::pageTooLarge(bytes.size(), options.largestPage), ProblemKind::NotChecked));
        else
            checkBytes(context, file, bytes, result);
    } catch (const std::bad_alloc&) {
        result = PageResult{};
        result.problems.push_back(problem(file, 0, 0, texts::cannotRead(reasonOf(ENOMEM)), ProblemKind::NotChecked));
    }
    if (control.cancelled()) return cancelledReport(folder);
    control.step();

    // The total counts links with a target in another page, not pages, so the loop steps once per
    // link even when the linked page was already read.
    control.enter(Progress::Stage::Linking, result.later.size());
    SiteReport report;
    // The folder that the paths in the report count from; it differs from `folder` when the page
    // lies outside that.
    report.folder = root;
    report.pagesChecked = result.names ? 1 : 0;
    report.problems = std::move(result.problems);
    report.notChecked = std::move(result.remote);
    // Each linked page is read once, for its targets only.
    std::map<std::string, std::optional<authoring::PageNames>> linked;
    for (const LaterTarget& t : result.later) {
        if (control.cancelled()) return cancelledReport(folder);
        auto it = linked.find(t.page);
        if (it == linked.end()) {
            std::string other;
            std::string why;
            std::optional<authoring::PageNames> names;
            if (readPage(site.pathOf(t.page), options.largestPage, control.flag(), other, why) &&
                !std::memchr(other.data(), '\0', other.size()))
                names = targetsOf(other);
            // Failures are remembered too, as an empty value: twenty links to an unreadable page
            // try it once and say nothing about its targets.
            it = linked.emplace(t.page, std::move(names)).first;
        }
        if (it->second && !defines(*it->second, t.name)) addMissingTarget(report.problems, file, t);
        control.step();
    }
    // A cancel during the last page's read looks like a failed read inside the loop, so the flag
    // is asked again before the report is handed out as complete.
    if (control.cancelled()) return cancelledReport(folder);
    sortReport(report);
    control.enter(Progress::Stage::Done, 1);
    return report;
}

}  // namespace site
