// The pages of rows of a record set (see RowCache.h).
#include "engine/RowCache.h"

#include <algorithm>
#include <memory>
#include <new>

namespace engine::detail {

// --- pages ---------------------------------------------------------------------------------------

RowCache::Page& RowCache::Page::operator=(Page&& other) noexcept {
    if (this == &other) return *this;
    clear();
    ::operator delete(values);
    values = std::exchange(other.values, nullptr);
    capacity = std::exchange(other.capacity, 0);
    made = std::exchange(other.made, 0);
    present = std::move(other.present);
    used = other.used;
    return *this;
}

RowCache::Page::~Page() {
    clear();
    ::operator delete(values);
}

void RowCache::Page::clear() {
    std::destroy_n(values, made);
    made = 0;
}

void RowCache::Page::dropLarge(const std::vector<int>& columns, int width) {
    constexpr qsizetype kKeptTextUnits = 256;
    if (columns.empty()) return;
    for (size_t row = 0; row + size_t(width) <= made; row += size_t(width))
        for (const int c : columns) {
            QVariant& v = values[row + size_t(c)];
            const int type = v.typeId();
            if ((type == QMetaType::QString && static_cast<const QString*>(v.constData())->capacity() > kKeptTextUnits) || type == QMetaType::QByteArray)
                v = QVariant();
        }
}

RowCache::Page RowCache::emptyPage(qint64 rows) {
    Page p;
    if (!spare_.empty()) {
        p = std::move(spare_.back());
        spare_.pop_back();
    }
    const size_t wanted = size_t(rows) * size_t(columns_);
    if (p.capacity < wanted) {
        p.clear();
        ::operator delete(p.values);
        p.values = nullptr;
        p.capacity = 0;
        const size_t capacity = std::max<size_t>(wanted, size_t(kPageSize) * size_t(columns_));
        p.values = static_cast<QVariant*>(::operator new(capacity * sizeof(QVariant)));
        p.capacity = capacity;
        std::uninitialized_value_construct_n(p.values, capacity);
        p.made = capacity;
    }
    p.present.assign(size_t(rows), 0);
    return p;
}

// --- the cache -----------------------------------------------------------------------------------

const QVariant* RowCache::find(qint64 position, qint64 size) {
    const qint64 page = pageOf(position);
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        load(page, size);
        it = pages_.find(page);
    }
    it->second.used = ++clock_;
    lastPage_ = page;
    lastData_ = &it->second;
    return at(*lastData_, position);
}

void RowCache::clear() {
    pages_.clear();
    lastPage_ = -1;
    lastData_ = nullptr;
    ahead_ = 1;
}

void RowCache::makeRoom(int pages) {
    while (!pages_.empty() && int(pages_.size()) + pages > kCachedPages) {
        auto oldest = pages_.begin();
        for (auto it = pages_.begin(); it != pages_.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        if (int(spare_.size()) < kReadAhead) {
            oldest->second.dropLarge(large_, columns_);
            spare_.push_back(std::move(oldest->second));
        }
        pages_.erase(oldest);
    }
}

void RowCache::load(qint64 page, qint64 size) {
    const qint64 pagesInSet = (size + kPageSize - 1) / kPageSize;
    const bool forward = page == nextForward_, backward = page == nextBackward_;
    ahead_ = forward || backward ? std::min(ahead_ * 2, kReadAhead) : 1;
    // The block of pages to read: from the page on going forward, up to it going backward, never
    // over a page already held.
    qint64 n = 1;
    while (n < ahead_ && (backward ? page - n >= 0 : page + n < pagesInSet) && !pages_.count(backward ? page - n : page + n)) ++n;
    qint64 first = backward ? page - n + 1 : page;
    qint64 firstRow = first * kPageSize;
    qint64 rows = std::min(n * kPageSize, size - firstRow);
    const qint64 readable = reader_.span(firstRow, rows);
    if (readable < rows) {
        if (backward || readable < kPageSize) {
            // The page alone.
            first = page;
            n = 1;
            firstRow = page * kPageSize;
            rows = std::min<qint64>(kPageSize, size - firstRow);
            if (backward) reader_.span(firstRow, rows);
        } else {
            n = readable / kPageSize;
            rows = n * kPageSize;
        }
    }
    makeRoom(int(n));
    lastPage_ = -1;
    lastData_ = nullptr;

    std::vector<Page> block;
    block.reserve(size_t(n));
    Block into;
    into.columns_ = columns_;
    for (qint64 b = 0; b < n; ++b) {
        block.push_back(emptyPage(std::min<qint64>(kPageSize, rows - b * kPageSize)));
        into.pages_[b] = &block.back();
    }
    // The rows not found are Null, whatever happens.
    auto complete = [&] {
        for (Page& p : block)
            for (size_t r = 0; r < p.present.size(); ++r)
                if (!p.present[r])
                    for (int c = 0; c < columns_; ++c) p.values[r * size_t(columns_) + size_t(c)] = QVariant();
    };
    try {
        reader_.fill(firstRow, rows, into);
    } catch (...) {
        complete();
        throw;
    }
    complete();
    ++reads_;
    rowsRead_ += rows;
    for (qint64 b = 0; b < n; ++b) {
        block[size_t(b)].used = ++clock_;
        pages_[first + b] = std::move(block[size_t(b)]);
    }
    nextForward_ = first + n;
    nextBackward_ = first - 1;
}

}  // namespace engine::detail
