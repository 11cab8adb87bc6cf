#pragma once
// The rows of a record set by position, the one cache between the file and whoever reads the set
// (its fields, a grid, an export): pages of 64 rows, at most 32 of them kept, the least recently
// used going first. A set read page after page forward (a loop to the end, a grid scrolled down)
// or backward reads more pages at once, twice as many at each step up to 16; any other move reads
// the one page it needs. The set drops the pages (clear) when the file has been written.
//
// The pages come from a Reader, which knows the set's keys and its statements, and puts each value
// of a row straight in its page. The pages that go are used again for the next, values included:
// the reader assigns over the values an earlier reading left (a text into the text's memory).

#include <QVariant>
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine::detail {

class RowCache {
    // The values of up to kPageSize rows, row after row, every one of the memory made (Null, or
    // what an earlier reading left there); once the page is filled, a row that has left its table
    // is Null.
    struct Page {
        Page() = default;
        Page(Page&& other) noexcept { *this = std::move(other); }
        Page& operator=(Page&& other) noexcept;
        ~Page();
        void clear();
        // Keeps the page's values for the next reading (a text's memory is used again) but those
        // of the columns given that are large: a page kept aside holds no memos or pictures.
        void dropLarge(const std::vector<int>& columns, int width);

        QVariant* values = nullptr;
        size_t capacity = 0;  // values the memory holds
        size_t made = 0;      // values made (all of the memory, once allocated)
        std::vector<char> present;
        quint64 used = 0;
    };

public:
    static constexpr int kPageSize = 64;
    static constexpr int kCachedPages = 32;
    static constexpr int kReadAhead = 16;

    // The page of a row and its place in it; positions are never negative. Unsigned, so that
    // both are a shift and a mask on the path of every value read.
    static qint64 pageOf(qint64 position) { return qint64(quint64(position) / kPageSize); }
    static size_t rowInPage(qint64 position) { return size_t(quint64(position) % kPageSize); }

    // Where a reader puts the rows of a block of pages, row i of the block counted from 0: for
    // each row it finds, it assigns the row's values (columns of them) at values(i), values made
    // already, then calls found(i). The rows it does not find (or where an assignment failed)
    // are made Null afterwards.
    class Block {
    public:
        QVariant* values(qint64 i) const { return pages_[pageOf(i)]->values + qint64(rowInPage(i)) * columns_; }
        void found(qint64 i) const { pages_[pageOf(i)]->present[rowInPage(i)] = 1; }
        bool isFound(qint64 i) const { return pages_[pageOf(i)]->present[rowInPage(i)] != 0; }

    private:
        friend class RowCache;
        Page* pages_[kReadAhead] = {};
        qint64 columns_ = 0;
    };

    class Reader {
    public:
        virtual ~Reader() = default;
        // How many rows from `first` (a page's first row, at most `count`, at least one) the reader
        // can read in one go, its keys known.
        virtual qint64 span(qint64 first, qint64 count) = 0;
        // Reads `count` rows from `first` (as span allowed) into a block.
        virtual void fill(qint64 first, qint64 count, const Block& block) = 0;
    };

    // `large`: the columns whose values may be large (memos, binaries, texts of no set size); a
    // page set aside for the next reading lets go of their large values.
    RowCache(Reader& reader, int columns, std::vector<int> large = {}) : reader_(reader), columns_(columns), large_(std::move(large)) {}

    // The values of the row at a position of a set of `size` rows; nullptr when the row has left
    // its table. Valid until the next call.
    const QVariant* row(qint64 position, qint64 size) {
        if (lastData_ && pageOf(position) == lastPage_) return at(*lastData_, position);
        return find(position, size);
    }
    // The row at a position as a page held shows it, without reading anything: `held` tells
    // whether its page is held (nullptr then means the row had left its table).
    const QVariant* peek(qint64 position, bool& held) const {
        const auto it = pages_.find(pageOf(position));
        held = it != pages_.end();
        return held ? at(it->second, position) : nullptr;
    }
    // The values of the row at a position whose page is held, to be written over; nullptr when
    // the page is not held or shows the row as gone.
    QVariant* held(qint64 position) {
        const auto it = pages_.find(pageOf(position));
        if (it == pages_.end()) return nullptr;
        const size_t r = rowInPage(position);
        if (r >= it->second.present.size() || !it->second.present[r]) return nullptr;
        return it->second.values + r * size_t(columns_);
    }
    // Drops every page.
    void clear();

    // What it holds and what it read, for tests.
    int pages() const { return int(pages_.size()); }
    qint64 reads() const { return reads_; }
    qint64 rowsRead() const { return rowsRead_; }

private:
    const QVariant* at(const Page& page, qint64 position) const {
        const size_t r = rowInPage(position);
        return r < page.present.size() && page.present[r] ? page.values + r * size_t(columns_) : nullptr;
    }
    const QVariant* find(qint64 position, qint64 size);
    void load(qint64 page, qint64 size);
    void makeRoom(int pages);
    Page emptyPage(qint64 rows);

    Reader& reader_;
    int columns_;
    std::vector<int> large_;
    std::unordered_map<qint64, Page> pages_;
    std::vector<Page> spare_;  // the memory of pages that went
    quint64 clock_ = 0;
    qint64 lastPage_ = -1;  // the page of the last row read, and where it is
    const Page* lastData_ = nullptr;
    qint64 nextForward_ = -1, nextBackward_ = -2;  // the pages a reading in either direction asks next
    int ahead_ = 1;
    qint64 reads_ = 0, rowsRead_ = 0;
};

}  // namespace engine::detail
