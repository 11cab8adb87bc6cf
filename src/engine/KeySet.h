#pragma once
// The keys of a record set in its order: a list, or runs of consecutive keys (first, first + 1,
// ...) kept as the first key of each run alone. A whole table with few deletions is a few runs;
// one without is one run.
//
// A key set may be partly known while its keys are still being read: its size is exact from the
// start, the keys of a prefix (positions 0 .. known() - 1) and of a tail (tailFrom() .. size() - 1)
// are known, those between come later (append) until the two meet. Reading a key, finding one
// and copying keys need the positions asked to be known (has); erase and push_back need the whole
// set.

#include "engine/jet/Functions.h"

#include <QtGlobal>
#include <algorithm>
#include <vector>

namespace engine::detail {

class KeySet {
public:
    qint64 size() const { return total_; }
    bool empty() const { return total_ == 0; }
    // The keys of positions 0 .. known() - 1 are known, and those from tailFrom() to the end.
    qint64 known() const { return runsMode_ ? count_ : qint64(list_.size()); }
    qint64 tailFrom() const { return total_ - qint64(tail_.size()); }
    bool complete() const { return known() == total_; }
    bool has(qint64 position) const { return position < known() || (position >= tailFrom() && position < total_); }
    // Every position from first to last (included) known.
    bool has(qint64 first, qint64 last) const {
        return first > last || last < known() || first >= tailFrom() || known() >= tailFrom();
    }

    qint64 operator[](qint64 position) const {
        if (position >= known()) return tail_[size_t(position - tailFrom())];
        if (!runsMode_) return list_[size_t(position)];
        const Run& r = runs_[runAt(position)];
        return r.key + (position - r.position);
    }
    qint64 back() const { return (*this)[size() - 1]; }
    // The known keys in ascending order.
    bool ascending() const;

    // Complete sets: every integer from first on, runs read in any order (kept in ascending
    // order), keys in their order (kept as runs when they make few).
    void setRange(qint64 first, qint64 count);
    void setSortedRuns(const std::vector<jet::KeyRun>& runs);
    void setList(std::vector<qint64>&& keys);

    // A set of `total` keys, none known yet.
    void expect(qint64 total);
    // The next keys after the known prefix (those beyond the room left before the tail are
    // dropped); once the prefix meets the tail, the set is complete.
    void append(const qint64* keys, qint64 n);
    void appendRuns(const jet::KeyRun* runs, size_t n);
    // The last keys of the set, in order (more of them than the tail holds).
    void setTail(std::vector<qint64>&& keys);

    // Complete sets only. Positions to erase together: in ascending order, each once.
    void erase(qint64 position);
    void erase(const std::vector<qint64>& positions);
    void push_back(qint64 key);
    // The position of a known key in ascending keys, -1 when absent.
    qint64 findAscending(qint64 key) const;
    // The position of a known key in any order, looking near a position first; -1 when absent.
    qint64 find(qint64 key, qint64 near) const;
    // n known keys from a position.
    void copy(qint64 from, qint64 n, qint64* out) const;
    // Bytes held.
    size_t bytes() const { return runs_.capacity() * sizeof(Run) + list_.capacity() * sizeof(qint64) + tail_.capacity() * sizeof(qint64); }

private:
    struct Run {
        qint64 position;  // where the run starts in the set; it ends where the next one starts
        qint64 key;       // its first key
    };
    size_t runAt(qint64 position) const {
        const auto it = std::upper_bound(runs_.begin(), runs_.end(), position, [](qint64 p, const Run& r) { return p < r.position; });
        return size_t(it - runs_.begin()) - 1;
    }
    qint64 runLength(size_t i) const { return (i + 1 < runs_.size() ? runs_[i + 1].position : count_) - runs_[i].position; }
    void toList();
    void appendOne(qint64 key);
    void appendRun(qint64 first, qint64 count);
    void afterAppend();
    // Runs worth keeping for that many keys.
    static bool fewRuns(size_t runs, qint64 keys) { return qint64(runs) <= std::max<qint64>(16, keys / 8); }

    bool runsMode_ = true;
    std::vector<Run> runs_;
    qint64 count_ = 0;  // the number of keys in runs
    std::vector<qint64> list_;
    std::vector<qint64> tail_;
    qint64 total_ = 0;
};

}  // namespace engine::detail
