/*
 * Reads the first worksheet of a legacy .xls workbook and reports its cells to a TXlsCellSink.
 * TCompoundFile parses the compound-file container and extracts the "Workbook" stream through its
 * allocation tables, and TBiffReader then walks that stream's records. The globals part must be
 * read first, because it supplies the date system, the format and XF tables that decide whether a
 * number is shown as a date, the shared strings, and the offset of the sheet. TPieces joins a
 * record with its CONTINUE records so that strings can span them, and TUtf16ToUtf8 converts their
 * characters. Any malformed structure makes the whole read fail.
 */
#include "files/xls_reader.h"

#include <cstring>
#include <map>
#include <vector>

#include "files/workbook_text.h"

namespace {

// ---------------------------------------------------------------------------
// Little-endian numbers at an offset, zero when they do not fit.

std::uint32_t u8At(std::string_view b, std::size_t at) {
    // Bytes past the end read as zero, so reads that are only partly in range give partly zero
    // values; callers check record sizes where it matters.
    return at < b.size() ? static_cast<unsigned char>(b[at]) : 0u;
}
std::uint32_t u16At(std::string_view b, std::size_t at) {
    return u8At(b, at) | (u8At(b, at + 1) << 8);
}
std::uint32_t u32At(std::string_view b, std::size_t at) {
    return u16At(b, at) | (u16At(b, at + 2) << 16);
}
// Puts the eight little-endian bytes into a double bit for bit.
double f64At(std::string_view b, std::size_t at) {
    const std::uint64_t bits = static_cast<std::uint64_t>(u32At(b, at)) |
                               (static_cast<std::uint64_t>(u32At(b, at + 4)) << 32);
    double d = 0.0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// ---------------------------------------------------------------------------
// The compound file.

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kDirEntrySize = 128;

// Holds views into the caller's bytes, so those bytes must outlive the object. Open must succeed
// before Stream is used.
class TCompoundFile {
public:
    explicit TCompoundFile(std::string_view bytes) : b_(bytes) {}

    // Accepts only 512- or 4096-byte sectors with 64-byte mini sectors and a 4096-byte mini
    // cutoff. It reads the allocation table, the directory, and the mini stream with its table.
    bool Open() {
        static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (b_.size() < kHeaderSize || std::memcmp(b_.data(), kSignature, 8) != 0) return false;
        if (u16At(b_, 0x1C) != 0xFFFE) return false;
        const std::uint32_t shift = u16At(b_, 0x1E);
        if (shift != 9 && shift != 12) return false;
        sectorSize_ = std::size_t{1} << shift;
        const std::uint32_t miniShift = u16At(b_, 0x20);
        if (miniShift != 6) return false;
        miniSectorSize_ = 64;
        miniCutoff_ = u32At(b_, 0x38);
        if (miniCutoff_ != 4096) return false;
        // Sectors that the file holds (the last one may be short).
        const std::size_t body = b_.size() > sectorSize_ ? b_.size() - sectorSize_ : 0;
        // Sector ids start after the header slot. A 5220-byte file with 512-byte sectors has a
        // body of 4708 bytes, which is 10 sectors, the last one short.
        sectorCount_ = (body + sectorSize_ - 1) / sectorSize_;
        if (!readFat()) return false;
        // The directory chain is read to its end; it must hold at least the root entry.
        if (!readChain(fat_, u32At(b_, 0x30), SIZE_MAX, directory_, false)) return false;
        if (directory_.size() < kDirEntrySize) return false;
        // The root entry's stream is the mini stream.
        const std::string_view root(directory_.data(), kDirEntrySize);
        if (u8At(root, 0x42) != 5) return false;
        // With a zero size there is no mini stream and no mini table, so only a stream of zero
        // bytes can be read below the cutoff.
        const std::uint64_t miniSize = u32At(root, 0x78);
        if (miniSize > 0) {
            if (!readChain(fat_, u32At(root, 0x74), miniSize, miniStream_, false)) return false;
            std::string miniFat;
            // The mini table's chain may be empty, unlike the directory.
            if (!readChain(fat_, u32At(b_, 0x3C), SIZE_MAX, miniFat, true)) return false;
            miniFat_.resize(miniFat.size() / 4);
            for (std::size_t i = 0; i < miniFat_.size(); ++i) miniFat_[i] = u32At(miniFat, i * 4);
        }
        return true;
    }

    // Returns the first stream entry whose name matches; the directory is scanned linearly in
    // 128-byte entries.
    bool Stream(std::string_view name, std::string& out) const {
        out.clear();
        for (std::size_t at = 0; at + kDirEntrySize <= directory_.size(); at += kDirEntrySize) {
            const std::string_view e(directory_.data() + at, kDirEntrySize);
            if (u8At(e, 0x42) != 2) continue;  // streams only
            const std::uint32_t nameBytes = u16At(e, 0x40);
            // The byte count includes a two-byte terminator: "Workbook" has 8 characters and 18
            // bytes.
            if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0) continue;
            const std::size_t chars = nameBytes / 2 - 1;
            if (chars != name.size()) continue;
            bool same = true;
            for (std::size_t i = 0; i < chars && same; ++i) {
                const std::uint32_t c = u16At(e, i * 2);
                const auto lower = [](std::uint32_t x) {
                    return x >= 'A' && x <= 'Z' ? x + 32 : x;
                };
                // Compares UTF-16 units with the name's bytes, ignoring ASCII case only.
                same = lower(c) == lower(static_cast<unsigned char>(name[i]));
            }
            if (!same) continue;
            // Version 3 files keep only the low 32 bits of the size.
            const std::uint64_t size = u32At(e, 0x78);
            const std::uint32_t start = u32At(e, 0x74);
            // Streams under the cutoff live in 64-byte mini sectors inside the mini stream; larger
            // ones use the regular table.
            if (size < miniCutoff_) {
                return readMiniChain(start, static_cast<std::size_t>(size), out);
            }
            return readChain(fat_, start, static_cast<std::size_t>(size), out, false);
        }
        return false;
    }

private:
    // The sector's bytes; false when it lies outside the file.
    bool sector(std::uint32_t id, std::string_view& out) const {
        // The last sector may be shorter than sectorSize_, because substr clamps at the end of the
        // file.
        if (id >= sectorCount_) return false;
        const std::size_t at = (static_cast<std::size_t>(id) + 1) * sectorSize_;
        out = b_.substr(at, sectorSize_);
        return true;
    }

    // The allocation table from the header's and the extra sectors' lists.
    bool readFat() {
        // Collects the ids of the table's sectors, then concatenates those sectors' entries.
        const std::uint32_t fatSectors = u32At(b_, 0x2C);
        if (fatSectors > sectorCount_) return false;
        std::vector<std::uint32_t> ids;
        // The header lists at most 109 table sectors; any further ids come from the chain of extra
        // sectors.
        for (std::size_t i = 0; i < 109 && ids.size() < fatSectors; ++i)
            ids.push_back(u32At(b_, 0x4C + i * 4));
        std::uint32_t next = u32At(b_, 0x44);
        // Each extra sector holds ids in every slot but the last, which points to the next extra
        // sector: 127 ids for 512-byte sectors.
        const std::size_t perSector = sectorSize_ / 4 - 1;
        std::vector<bool> seen(sectorCount_);
        while (ids.size() < fatSectors) {
            std::string_view s;
            // Revisiting an extra sector would loop forever, so it fails.
            if (!sector(next, s) || seen[next]) return false;
            seen[next] = true;
            for (std::size_t i = 0; i < perSector && ids.size() < fatSectors; ++i)
                ids.push_back(u32At(s, i * 4));
            next = u32At(s, perSector * 4);
        }
        // Each table sector contributes sectorSize_/4 entries.
        fat_.reserve(ids.size() * (sectorSize_ / 4));
        for (const std::uint32_t id : ids) {
            std::string_view s;
            if (!sector(id, s)) return false;
            for (std::size_t i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(u32At(s, i * 4));
        }
        return true;
    }

    // The bytes of the chain from start: size bytes (SIZE_MAX: the whole
    // chain). A chain that runs outside the file or the table, or comes back
    // to a sector it passed (a cycle), fails; so does one shorter than size.
    bool readChain(const std::vector<std::uint32_t>& fat, std::uint32_t start, std::size_t size,
                   std::string& out, bool mayBeEmpty) const {
        out.clear();
        std::uint32_t id = start;
        // One flag per table entry, so a cycle fails after at most fat.size() steps.
        std::vector<bool> seen(fat.size());
        while (id != kEndOfChain && out.size() < size) {
            if (id >= fat.size() || seen[id]) return false;
            seen[id] = true;
            std::string_view s;
            if (!sector(id, s)) return false;
            out.append(s.data(), s.size());
            id = fat[id];
        }
        // For a whole-chain read, an empty result fails unless mayBeEmpty is set, i.e. the start
        // id is already the end marker.
        if (size == SIZE_MAX) return mayBeEmpty || !out.empty();
        if (out.size() < size) return false;
        // Whole sectors are read, so the excess is cut: 1000 bytes over 512-byte sectors reads
        // 1024 and keeps 1000.
        out.resize(size);
        return true;
    }

    // Mini sector n lies at n*64 in the mini stream. The loop stops on size alone, so a chain that
    // ends early meets an id past the mini table and fails.
    bool readMiniChain(std::uint32_t start, std::size_t size, std::string& out) const {
        out.clear();
        std::uint32_t id = start;
        std::vector<bool> seen(miniFat_.size());
        while (out.size() < size) {
            if (id >= miniFat_.size() || seen[id]) return false;
            seen[id] = true;
            const std::size_t at = static_cast<std::size_t>(id) * miniSectorSize_;
            if (at >= miniStream_.size()) return false;
            // append clamps at the end of the mini stream, so a short last mini sector is taken as
            // it is.
            out.append(miniStream_, at, miniSectorSize_);
            id = miniFat_[id];
        }
        out.resize(size);
        return true;
    }

    std::string_view b_;
    std::size_t sectorSize_ = 512;
    std::size_t miniSectorSize_ = 64;
    std::uint32_t miniCutoff_ = 4096;
    std::size_t sectorCount_ = 0;
    // Entry i gives the sector after sector i in a chain.
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    // Raw directory entries, 128 bytes each, the root first.
    std::string directory_;
    std::string miniStream_;
};

// ---------------------------------------------------------------------------
// BIFF8 records.

constexpr std::uint32_t kBof = 0x0809;
constexpr std::uint32_t kEof = 0x000A;
constexpr std::uint32_t kContinue = 0x003C;
constexpr std::uint32_t kFilePass = 0x002F;
constexpr std::uint32_t kDateMode = 0x0022;
constexpr std::uint32_t kFormat = 0x041E;
constexpr std::uint32_t kXf = 0x00E0;
constexpr std::uint32_t kSst = 0x00FC;
constexpr std::uint32_t kBoundSheet = 0x0085;
constexpr std::uint32_t kLabelSst = 0x00FD;
constexpr std::uint32_t kLabel = 0x0204;
constexpr std::uint32_t kRString = 0x00D6;
constexpr std::uint32_t kNumber = 0x0203;
constexpr std::uint32_t kRk = 0x027E;
constexpr std::uint32_t kMulRk = 0x00BD;
constexpr std::uint32_t kFormula = 0x0006;
constexpr std::uint32_t kString = 0x0207;
constexpr std::uint32_t kBoolErr = 0x0205;
constexpr std::uint32_t kSharedFormula = 0x04BC;
constexpr std::uint32_t kArray = 0x0221;
constexpr std::uint32_t kTable = 0x0236;

// data is a view into the stream, valid while the stream lives.
struct TRecord {
    std::uint32_t type = 0;
    std::string_view data;
};

// Records one after another from an offset of the stream.
class TRecords {
public:
    // Each record is a 16-bit type, a 16-bit length and that many bytes; at is where the first
    // record starts.
    TRecords(std::string_view stream, std::size_t at) : s_(stream), at_(at) {}
    // The next record; false at the stream's end or on a record that does
    // not fit (which sets Broken).
    bool Next(TRecord& r) {
        if (at_ >= s_.size()) return false;
        if (s_.size() - at_ < 4) {
            broken_ = true;
            return false;
        }
        r.type = u16At(s_, at_);
        const std::size_t len = u16At(s_, at_ + 2);
        // A length that runs past the stream stops the walk instead of reading beyond it.
        if (s_.size() - at_ - 4 < len) {
            broken_ = true;
            return false;
        }
        r.data = s_.substr(at_ + 4, len);
        at_ += 4 + len;
        return true;
    }
    // The type of the next record without taking it (0 at the end).
    std::uint32_t PeekType() const { return s_.size() - at_ >= 4 ? u16At(s_, at_) : 0; }
    bool Broken() const { return broken_; }

private:
    std::string_view s_;
    std::size_t at_;
    bool broken_ = false;
};

// Encodes a code point in UTF-8 by its range; surrogate pairs are combined by the caller.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
class TUtf16ToUtf8 {
public:
    // A pending high surrogate is joined with a following low one: D83D then DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600. Any other unit first flushes U+FFFD and is then handled on
    // its own.
    void Put(std::uint32_t u) {
        if (high_ != 0) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                appendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00));
                high_ = 0;
                return;
            }
            appendUtf8(out_, 0xFFFD);
            high_ = 0;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            high_ = u;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            appendUtf8(out_, 0xFFFD);
        } else {
            appendUtf8(out_, u);
        }
    }
    // A high surrogate left dangling at the end becomes U+FFFD.
    std::string Take() {
        if (high_ != 0) appendUtf8(out_, 0xFFFD);
        high_ = 0;
        return std::move(out_);
    }

private:
    std::string out_;
    std::uint32_t high_ = 0;
};

// A record's data followed by its CONTINUE records' data, read as one run
// of bytes; a string's characters that go on in the next piece start there
// with a new flags byte.
class TPieces {
public:
    // Stores a view only; the data must outlive the reads.
    void Add(std::string_view data) { pieces_.push_back(data); }
    bool AtEnd() {
        skipEmpty();
        return piece_ >= pieces_.size();
    }
    // Reads move past empty or used-up pieces, so numbers may straddle a record boundary.
    bool Byte(std::uint32_t& v) {
        skipEmpty();
        if (piece_ >= pieces_.size()) return false;
        v = u8At(pieces_[piece_], at_++);
        return true;
    }
    bool U16(std::uint32_t& v) {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        if (!Byte(a) || !Byte(b)) return false;
        v = a | (b << 8);
        return true;
    }
    bool U32(std::uint32_t& v) {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        if (!U16(a) || !U16(b)) return false;
        v = a | (b << 16);
        return true;
    }
    // Crosses pieces without treating any byte as a flags byte.
    bool Skip(std::uint64_t n) {
        while (n > 0) {
            skipEmpty();
            if (piece_ >= pieces_.size()) return false;
            const std::size_t left = pieces_[piece_].size() - at_;
            const std::size_t take = n < left ? static_cast<std::size_t>(n) : left;
            at_ += take;
            n -= take;
        }
        return true;
    }
    // A string of the unicode-string layout (16-bit count when wide, else
    // 8-bit count), with its rich-text runs and phonetic block skipped.
    bool String(bool wideCount, std::string& text) {
        // Bit 0 of the flags selects 16-bit characters over 8-bit ones, which map directly to
        // U+0000 to U+00FF. Bits 3 and 2 announce a run count and a phonetic byte count, which
        // come before the characters.
        std::uint32_t count = 0;
        std::uint32_t flags = 0;
        if (wideCount ? !U16(count) : !Byte(count)) return false;
        if (!Byte(flags)) return false;
        std::uint32_t runs = 0;
        std::uint32_t extra = 0;
        if ((flags & 0x08) && !U16(runs)) return false;
        if ((flags & 0x04) && !U32(extra)) return false;
        bool wide = (flags & 0x01) != 0;
        TUtf16ToUtf8 utf8;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Only character data starts over with a flags byte at a piece boundary; the count,
            // flags and trailing blocks do not.
            if (at_ >= currentSize()) {
                // The characters go on in the next piece with their own flags.
                ++piece_;
                at_ = 0;
                if (piece_ >= pieces_.size() || pieces_[piece_].empty()) return false;
                // The new piece's flag can switch between 8- and 16-bit characters in the middle
                // of the string.
                wide = (u8At(pieces_[piece_], at_++) & 0x01) != 0;
            }
            std::uint32_t u = 0;
            if (wide ? !U16(u) : !Byte(u)) return false;
            utf8.Put(u);
        }
        text = utf8.Take();
        // Each rich-text run takes 4 bytes; the phonetic block is extra bytes long.
        return Skip(std::uint64_t{runs} * 4) && Skip(extra);
    }

private:
    std::size_t currentSize() const { return piece_ < pieces_.size() ? pieces_[piece_].size() : 0; }
    void skipEmpty() {
        while (piece_ < pieces_.size() && at_ >= pieces_[piece_].size()) {
            ++piece_;
            at_ = 0;
        }
    }
    std::vector<std::string_view> pieces_;
    std::size_t piece_ = 0;
    std::size_t at_ = 0;
};

// A string of one record's data from an offset.
bool recordString(std::string_view data, std::size_t at, bool wideCount, std::string& text) {
    // at equal to the size leaves an empty piece, so reading the count fails.
    if (at > data.size()) return false;
    TPieces p;
    p.Add(data.substr(at));
    return p.String(wideCount, text);
}

// The number of an RK value.
double rkValue(std::uint32_t rk) {
    double v = 0.0;
    // With bit 1 set, the upper 30 bits are a signed integer; the arithmetic shift keeps its sign,
    // so 0xFFFFFFFE gives -1.
    if (rk & 0x02) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        // Otherwise the upper 30 bits are the top of a double whose low 32 bits are zero.
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    // Bit 0 divides by 100: rk 0x193 is 100 as an integer, which gives 1.
    return (rk & 0x01) ? v / 100.0 : v;
}

// Maps an error byte to its display text; unknown codes read as "#N/A".
const char* errorText(std::uint32_t code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        default:
            return "#N/A";
    }
}

// Keeps the tables from the globals part in its fields for the sheet pass; sink_ must outlive the
// reader.
class TBiffReader {
public:
    TBiffReader(std::string_view stream, TXlsCellSink& sink) : s_(stream), sink_(sink) {}

    // The globals part must be read before the sheet: it sets the date mode, the format tables,
    // sharedCount_ and the sheet offset.
    bool Read() {
        std::size_t sheetAt = 0;
        if (!readGlobals(sheetAt)) return false;
        return readSheet(sheetAt);
    }

private:
    // Accepts only a BOF whose version word is 0x0600 and whose kind matches.
    bool bofOf(const TRecord& r, std::uint32_t kind) const {
        return r.type == kBof && r.data.size() >= 4 && u16At(r.data, 0) == 0x0600 &&
               u16At(r.data, 2) == kind;
    }

    // Reads records up to the globals' EOF and succeeds only if a sheet entry was found. Encrypted
    // workbooks fail.
    bool readGlobals(std::size_t& sheetAt) {
        TRecords records(s_, 0);
        TRecord r;
        if (!records.Next(r) || !bofOf(r, 0x0005)) return false;
        bool haveSheet = false;
        while (records.Next(r)) {
            switch (r.type) {
                case kEof:
                    return haveSheet;
                case kFilePass:
                    return false;  // encrypted
                case kDateMode:
                    // Only the value 1 selects the 1904 system; anything else keeps the 1900
                    // system.
                    date1904_ = u16At(r.data, 0) == 1;
                    break;
                case kFormat: {
                    std::string code;
                    if (r.data.size() < 2 || !recordString(r.data, 2, true, code)) return false;
                    // Custom codes are classified once here, keyed by format id; the table size is
                    // capped at 65536 entries.
                    if (formats_.size() < 65536) formats_[u16At(r.data, 0)] = FormatCodeKind(code);
                    break;
                }
                case kXf:
                    if (r.data.size() < 4) return false;
                    // The position in this list is the XF index; only each XF's format id is kept.
                    if (xfFormats_.size() < 65536) xfFormats_.push_back(u16At(r.data, 2));
                    break;
                case kBoundSheet:
                    if (r.data.size() < 6) return false;
                    // Only the first sheet entry whose type byte is zero is taken; its stream
                    // offset is in the first four bytes.
                    if (!haveSheet && u8At(r.data, 5) == 0) {
                        sheetAt = u32At(r.data, 0);
                        haveSheet = true;
                    }
                    break;
                case kSst: {
                    TPieces p;
                    // Shared strings may span CONTINUE records, so they are collected as pieces
                    // first.
                    p.Add(r.data);
                    while (records.PeekType() == kContinue && records.Next(r)) p.Add(r.data);
                    if (!readSst(p)) return false;
                    break;
                }
                default:
                    break;
            }
        }
        return false;  // no end of the globals
    }

    // The total count is ignored. Reading stops after the unique count or at the end of the data,
    // and sharedCount_ counts only the strings handed to the sink.
    bool readSst(TPieces& p) {
        std::uint32_t total = 0;
        std::uint32_t unique = 0;
        if (!p.U32(total) || !p.U32(unique)) return false;
        for (std::uint32_t i = 0; i < unique && !p.AtEnd(); ++i) {
            std::string text;
            if (!p.String(true, text)) return false;
            if (!sink_.SharedString(std::move(text))) return false;
            ++sharedCount_;
        }
        return true;
    }

    // An XF index beyond the list gives Number. A custom format overrides a built-in one with the
    // same id.
    TNumberFormatKind kindOfXf(std::uint32_t xf) const {
        if (xf >= xfFormats_.size()) return TNumberFormatKind::Number;
        const std::uint32_t id = xfFormats_[xf];
        const auto it = formats_.find(id);
        return it != formats_.end() ? it->second : BuiltInFormatKind(static_cast<int>(id));
    }

    // Time formats omit the date and Date formats omit the time; DateTime keeps both.
    bool number(std::uint32_t row, std::uint32_t col, std::uint32_t xf, double v) {
        const TNumberFormatKind kind = kindOfXf(xf);
        if (kind == TNumberFormatKind::Number)
            return sink_.TextCell(row, col, WorkbookNumberText(v));
        return sink_.TextCell(row, col,
                              WorkbookDateText(v, date1904_, kind != TNumberFormatKind::Time,
                                               kind != TNumberFormatKind::Date));
    }

    // Reads cell records until the sheet's EOF. A sink refusal or a malformed cell record fails
    // the whole read.
    bool readSheet(std::size_t at) {
        if (at >= s_.size()) return false;
        TRecords records(s_, at);
        TRecord r;
        if (!records.Next(r) || !bofOf(r, 0x0010)) return false;
        while (records.Next(r)) {
            const std::string_view d = r.data;
            // Row, column and XF are read before the type is known; for records without them,
            // missing bytes read as zero and the value goes unused.
            const std::uint32_t row = u16At(d, 0);
            const std::uint32_t col = u16At(d, 2);
            const std::uint32_t xf = u16At(d, 4);
            switch (r.type) {
                case kEof:
                    return true;
                case kLabelSst: {
                    if (d.size() < 10) return false;
                    const std::uint32_t index = u32At(d, 6);
                    // An index past the strings actually read fails instead of referring to a
                    // missing string.
                    if (index >= sharedCount_) return false;
                    if (!sink_.SharedCell(row, col, index)) return false;
                    break;
                }
                case kLabel:
                case kRString: {
                    std::string text;
                    // The string starts at offset 6 with a 16-bit count; the formatting runs that
                    // follow in RSTRING are not read.
                    if (d.size() < 8 || !recordString(d, 6, true, text)) return false;
                    if (!sink_.TextCell(row, col, std::move(text))) return false;
                    break;
                }
                case kNumber:
                    if (d.size() < 14) return false;
                    if (!number(row, col, xf, f64At(d, 6))) return false;
                    break;
                case kRk:
                    if (d.size() < 10) return false;
                    if (!number(row, col, xf, rkValue(u32At(d, 6)))) return false;
                    break;
                case kMulRk: {
                    // After row and first column, each cell takes 6 bytes (XF, RK), and the last
                    // column closes the record. 24 bytes give 3 cells, so the last column must be
                    // col+2.
                    if (d.size() < 6 || (d.size() - 6) % 6 != 0) return false;
                    const std::size_t n = (d.size() - 6) / 6;
                    const std::uint32_t last = u16At(d, d.size() - 2);
                    if (last < col || last - col + 1 != n) return false;
                    for (std::size_t i = 0; i < n; ++i) {
                        // Cell i's XF is at 4+6i and its RK value at 6+6i.
                        const std::size_t at6 = 4 + i * 6;
                        if (!number(row, col + static_cast<std::uint32_t>(i), u16At(d, at6),
                                    rkValue(u32At(d, at6 + 2))))
                            return false;
                    }
                    break;
                }
                case kFormula:
                    if (d.size() < 20) return false;
                    if (!formula(records, row, col, xf, d)) return false;
                    break;
                case kBoolErr: {
                    if (d.size() < 8) return false;
                    // Byte 7 zero means byte 6 is a boolean; otherwise byte 6 is an error code.
                    const std::uint32_t v = u8At(d, 6);
                    const std::string text =
                        u8At(d, 7) == 0 ? (v ? "TRUE" : "FALSE") : errorText(v);
                    if (!sink_.TextCell(row, col, text)) return false;
                    break;
                }
                default:
                    break;
            }
        }
        return false;  // no end of the sheet
    }

    // A formula's cached result: a number, or a string in the STRING record
    // that follows, a boolean, an error or nothing.
    bool formula(TRecords& records, std::uint32_t row, std::uint32_t col, std::uint32_t xf,
                 std::string_view d) {
        // Bytes 12 and 13 equal to 0xFFFF mark a non-number result whose type is byte 6; any other
        // pattern is the double stored at offset 6.
        if (u16At(d, 12) != 0xFFFF) return number(row, col, xf, f64At(d, 6));
        switch (u8At(d, 6)) {
            case 0: {
                // The string follows (after any shared-formula records).
                TRecord r;
                // Shared-formula, array and table records may come between the formula and its
                // STRING.
                while (records.PeekType() == kSharedFormula || records.PeekType() == kArray ||
                       records.PeekType() == kTable) {
                    if (!records.Next(r)) return false;
                }
                // Without a STRING record the cell is skipped, and the read goes on.
                if (records.PeekType() != kString) return true;
                records.Next(r);
                TPieces p;
                p.Add(r.data);
                while (records.PeekType() == kContinue && records.Next(r)) p.Add(r.data);
                std::string text;
                if (!p.String(true, text)) return false;
                return sink_.TextCell(row, col, std::move(text));
            }
            case 1:
                // Booleans and error codes are stored in byte 8.
                return sink_.TextCell(row, col, u8At(d, 8) ? "TRUE" : "FALSE");
            case 2:
                return sink_.TextCell(row, col, errorText(u8At(d, 8)));
            // Other result types produce no cell.
            default:
                return true;
        }
    }

    std::string_view s_;
    TXlsCellSink& sink_;
    bool date1904_ = false;
    // Format id to kind for custom codes; ids not in it fall back to the built-in kinds.
    std::map<std::uint32_t, TNumberFormatKind> formats_;
    std::vector<std::uint32_t> xfFormats_;
    // Number of shared strings given to the sink, the bound for LABELSST indices.
    std::uint32_t sharedCount_ = 0;
};

}  // namespace

// Opens the container and extracts one named stream; stream is cleared first, so on failure it
// holds nothing valid to rely on.
bool ReadCompoundStream(std::string_view bytes, std::string_view name, std::string& stream) {
    stream.clear();
    TCompoundFile file(bytes);
    return file.Open() && file.Stream(name, stream);
}

// Reads the "Workbook" stream (name matched ignoring ASCII case) and parses its globals and first
// worksheet.
bool ReadXlsCells(std::string_view bytes, TXlsCellSink& sink) {
    std::string stream;
    if (!ReadCompoundStream(bytes, "Workbook", stream)) return false;
    TBiffReader reader(stream, sink);
    return reader.Read();
}
