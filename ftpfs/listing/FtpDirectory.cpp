/*
 * Turns the raw text of a cached listing into directory entries, one per call, and looks up single
 * paths. NextEntry first makes up "." and ".." unless they are to be left out, then takes lines
 * from ReadLine, has ParseListingLine split them and lets FillEntry convert the fields. GetByte
 * and ReadLine share the cursor readPosition_, so a call to one moves the other on. FindFileInfo
 * uses the same walk through DirCache::Lookup.
 */
#include "ftpfs/listing/FtpDirectory.h"

#include "ftpfs/listing/ListingTrace.h"

#include <ctime>
#include <strings.h>

namespace skiffd {

FtpDirectory::FtpDirectory(ListingHost& host, std::string path, bool leaveOutDots)
    : Item(kTypeFtpDirectory, "FTP Directory"), host_(host), path_(std::move(path)) {
    // Listings are kept under paths ending in '/', so the slash is added before Setup copies the
    // path and GetDirCache looks it up.
    if (path_.empty() || path_.back() != '/') path_.push_back('/');
    Setup(leaveOutDots);
    cache_ = host_.GetDirCache(path_);
}

// path_ has to be initialised before cache_, since the move leaves the parameter empty; the order
// of the members in the class decides this, not the order written here.
FtpDirectory::FtpDirectory(ListingHost& host, std::shared_ptr<DirCache> cache, bool leaveOutDots)
    : Item(kTypeFtpDirectory, "FTP Directory"), host_(host), path_(cache ? cache->path() : "/"),
      cache_(std::move(cache)) {
    Setup(leaveOutDots);
}

void FtpDirectory::Setup(bool leaveOutDots) {
    if (Item* hostItem = host_.HostItem()) {
        hostItem->Lock();
        hostHold_ = ItemRef(hostItem);
    }
    // Steps 0 and 1 stand for "." and "..", step 2 for the listing itself.
    step_ = leaveOutDots ? 2 : 0;
    context_.kind = host_.GetListingKind();
    context_.directory = path_;
    context_.checkCwd = [this](const std::string& dir) { return host_.CheckCwd(dir); };
    context_.traceId = id();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SetClock(local.tm_year + 1900, local.tm_mon + 1);
}

FtpDirectory::~FtpDirectory() {
    cache_.reset();  // before the host can go
}

void FtpDirectory::SetClock(int year, int month) {
    context_.currentYear = year;
    context_.currentMonth = month;
}

int FtpDirectory::GetByte(char& byte) {
    if (!cache_ || readPosition_ >= cache_->size()) return -1;
    byte = cache_->text()[readPosition_++];
    return 1;
}

bool FtpDirectory::ReadLine(std::string_view& line) {
    if (!cache_) return false;
    std::string_view text = cache_->text();
    // Lines end with CR LF (or a bare LF); a listing without any LF (a META
    // drive's own) ends them with CR. A CR inside a line, then, is part of a
    // name, which the parser refuses: a name is never cut at it.
    if (lineEnd_ == 0) {
        size_t lf = text.find('\n');
        lineEnd_ = lf == std::string_view::npos ? '\r' : '\n';
        crlf_ = lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r';
    }
    for (;;) {
        size_t pos = readPosition_;
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
        if (pos >= text.size()) {
            readPosition_ = pos;
            return false;
        }
        const size_t start = pos;
        size_t stop = text.find(lineEnd_, start);
        if (stop == std::string_view::npos) stop = text.size();
        // Left on the line end, not after it: the skip at the start of the next read takes the CR
        // and LF, and blank lines with them.
        readPosition_ = stop;
        size_t length = stop - start;
        bool whole = true;
        // A last line without a line end still counts as whole, because stop is then text.size().
        if (lineEnd_ == '\n') {
            if (length > 0 && text[stop - 1] == '\r') {
                --length;
            } else if (crlf_ && stop < text.size()) {
                whole = false;  // a bare LF in a CR LF listing: a name broken in two
            }
        }
        if (length > kMaxLine) whole = false;  // its name would come cut
        line = text.substr(start, std::min(length, kMaxLine));
        if (ListingTracing()) ListingTrace("%08x: Dir string read: %.*s\n", id(), int(line.size()), line.data());
        // start is never on a CR or LF, so at least one byte remains and line[0] exists. A line
        // beginning with NUL ends the walk.
        if (whole) return line[0] != '\0';
        if (ListingTracing()) ListingTrace("%08x: Line cut short: its name is hidden\n", id());
    }
}

void FtpDirectory::FillEntry(const ListingFields& fields, DirEntry& entry) const {
    int year = fields.year;
    if (year == 0) {
        year = context_.currentYear;
        // A date without a year is taken as the latest such month not in the future: with the
        // clock at March 2024, November becomes 2023, while February and March become 2024.
        if (fields.month > context_.currentMonth) --year;
    }
    entry.writeDate = MakeFatDate(year, fields.month, fields.day);
    entry.writeTime = MakeFatTime(fields.hours, fields.minutes, 0);
    entry.size = fields.size;
    entry.allocatedSize = fields.allocatedSize;
    entry.attributes = fields.attributes;
    entry.SetName(fields.name);
}

int FtpDirectory::NextEntry(DirEntry& entry) {
    const bool tracing = ListingTracing();
    for (;;) {
        entry.Clear();
        // These two entries come without touching the cache, so a directory with an empty or
        // failed listing still offers them.
        if (step_ == 0 || step_ == 1) {
            entry.attributes = kAttrDirectory;
            entry.SetName(step_ == 0 ? "." : "..");
            if (tracing) ListingTrace("%08x: Default entry: '%s'\n", id(), entry.name);
            ++step_;
            return 0;
        }
        std::string_view line;
        if (!ReadLine(line)) return -1;
        ListingFields fields;
        if (!ParseListingLine(line, context_, fields)) continue;
        // The server's own dot entries would repeat those of steps 0 and 1, or bring them back
        // when they were to be left out.
        if (fields.name == "." || fields.name == "..") {
            if (tracing) ListingTrace("%08x: Dir %s skipped\n", id(), fields.name.c_str());
            continue;
        }
        FillEntry(fields, entry);
        if (tracing)
            ListingTrace("%08x: Dir entry: name=%s size=%llu attr=%04x date=%02i.%02i.%04i time=%02i:%02i:%02i\n", id(),
                         entry.name, static_cast<unsigned long long>(entry.size), entry.attributes,
                         FatDay(entry.writeDate), FatMonth(entry.writeDate), FatYear(entry.writeDate),
                         FatHours(entry.writeTime), FatMinutes(entry.writeTime), FatSeconds(entry.writeTime));
        return 0;
    }
}

int FindFileInfo(const std::string& path, ListingHost& host, DirEntry& entry) {
    size_t slash = path.rfind('/');
    // "/pub/a.txt" splits into "/pub" and "a.txt"; for "/a.txt" the root slash is kept, giving "/"
    // and "a.txt". Whenever there is a slash the directory is therefore not empty, which back()
    // below relies on.
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    if (ListingTracing())
        ListingTrace("pathinfo: looking for file %s in directory %s at host %08x\n", name.c_str(), directory.c_str(),
                     host.HostId());
    if (slash == std::string::npos || name.empty()) {
        entry = DirEntry{};
        entry.attributes = kAttrDirectory;
        return 0;
    }
    const std::string key = directory.back() == '/' ? directory : directory + "/";
    if (host.EveryNameIsADirectory(key)) {
        entry = DirEntry{};
        entry.attributes = kAttrDirectory;
        return 0;
    }
    std::shared_ptr<DirCache> cache = host.GetDirCache(key);
    if (!cache) return 2;
    // The walk includes the dot entries (false), so "." and ".." can be looked up too.
    const DirEntry* found = cache->Lookup(name, [&] { return MakeFtpDirectory(host, cache, false); });
    if (found) {
        // The caller's name and nameLength stay as they were, unlike in the two early answers
        // above, which reset the whole entry.
        entry.creationDate = found->creationDate;
        entry.creationTime = found->creationTime;
        entry.accessDate = found->accessDate;
        entry.accessTime = found->accessTime;
        entry.writeDate = found->writeDate;
        entry.writeTime = found->writeTime;
        entry.size = found->size;
        entry.allocatedSize = found->allocatedSize;
        entry.attributes = found->attributes;
        return 0;
    }
    // Not found only when the listing came whole: else nothing is known.
    uint32_t failure = ListingFailure(cache.get());
    return failure ? int(failure) : 2;
}

}  // namespace skiffd
