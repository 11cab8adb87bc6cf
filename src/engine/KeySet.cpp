// The keys of a record set as runs or as a list (see KeySet.h).
#include "engine/KeySet.h"

namespace engine::detail {

namespace {

// Empties a vector and lets its memory go (assigning {} keeps it).
template <class V>
void drop(V& v) {
    V().swap(v);
}

}  // namespace

bool KeySet::ascending() const {
    if (!runsMode_ && !std::is_sorted(list_.begin(), list_.end())) return false;
    if (runsMode_)
        for (size_t i = 1; i < runs_.size(); ++i)
            if (runs_[i].key <= runs_[i - 1].key + runLength(i - 1) - 1) return false;
    if (!std::is_sorted(tail_.begin(), tail_.end())) return false;
    return tail_.empty() || known() == 0 || (*this)[known() - 1] < tail_.front();
}

void KeySet::setRange(qint64 first, qint64 count) {
    drop(list_);
    drop(tail_);
    runs_.clear();
    if (count > 0) runs_.push_back({0, first});
    count_ = count;
    total_ = count;
    runsMode_ = true;
}

void KeySet::setSortedRuns(const std::vector<jet::KeyRun>& runs) {
    bool sorted = true;
    qint64 total = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i > 0 && runs[i].first <= runs[i - 1].first + runs[i - 1].count - 1) sorted = false;
        total += runs[i].count;
    }
    if (!sorted || !fewRuns(runs.size(), total)) {
        std::vector<qint64> keys;
        keys.reserve(size_t(total));
        for (const auto& r : runs)
            for (qint64 k = 0; k < r.count; ++k) keys.push_back(r.first + k);
        std::sort(keys.begin(), keys.end());
        return setList(std::move(keys));
    }
    expect(total);
    appendRuns(runs.data(), runs.size());
}

void KeySet::setList(std::vector<qint64>&& keys) {
    size_t runs = keys.empty() ? 0 : 1;
    for (size_t i = 1; i < keys.size(); ++i)
        if (quint64(keys[i]) - quint64(keys[i - 1]) != 1) ++runs;
    drop(tail_);
    total_ = qint64(keys.size());
    if (keys.empty() || !fewRuns(runs, qint64(keys.size()))) {
        list_ = std::move(keys);
        runs_.clear();
        count_ = 0;
        runsMode_ = false;
        return;
    }
    runs_.clear();
    runs_.reserve(runs);
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || quint64(keys[i]) - quint64(keys[i - 1]) != 1) runs_.push_back({qint64(i), keys[i]});
    count_ = qint64(keys.size());
    drop(list_);
    runsMode_ = true;
}

void KeySet::expect(qint64 total) {
    drop(list_);
    drop(tail_);
    runs_.clear();
    count_ = 0;
    runsMode_ = true;
    total_ = total;
}

void KeySet::appendOne(qint64 key) {
    if (!runsMode_) {
        list_.push_back(key);
        return;
    }
    if (runs_.empty() || quint64(key) - quint64(runs_.back().key) != quint64(runLength(runs_.size() - 1))) runs_.push_back({count_, key});
    ++count_;
}

void KeySet::appendRun(qint64 first, qint64 count) {
    if (!runsMode_) {
        for (qint64 k = 0; k < count; ++k) list_.push_back(first + k);
        return;
    }
    if (runs_.empty() || quint64(first) - quint64(runs_.back().key) != quint64(runLength(runs_.size() - 1))) runs_.push_back({count_, first});
    count_ += count;
}

void KeySet::afterAppend() {
    if (runsMode_ && !fewRuns(runs_.size(), count_)) toList();
    // The prefix has met the tail: the tail's keys are the last ones.
    if (!tail_.empty() && known() >= tailFrom()) {
        std::vector<qint64> tail = std::move(tail_);
        drop(tail_);
        for (qint64 k : tail) appendOne(k);
        if (runsMode_ && !fewRuns(runs_.size(), count_)) toList();
    }
}

void KeySet::append(const qint64* keys, qint64 n) {
    n = std::min(n, tailFrom() - known());
    if (n <= 0) return;
    // The list of a set whose size is known takes that room once: 8 bytes a key.
    if (!runsMode_) list_.reserve(size_t(total_));
    for (qint64 i = 0; i < n; ++i) appendOne(keys[i]);
    afterAppend();
}

void KeySet::appendRuns(const jet::KeyRun* runs, size_t n) {
    qint64 room = tailFrom() - known();
    for (size_t i = 0; i < n && room > 0; ++i) {
        const qint64 count = std::min(runs[i].count, room);
        appendRun(runs[i].first, count);
        room -= count;
    }
    afterAppend();
}

void KeySet::setTail(std::vector<qint64>&& keys) {
    const qint64 room = total_ - known();
    if (qint64(keys.size()) > room) keys.erase(keys.begin(), keys.begin() + (qint64(keys.size()) - room));
    if (keys.size() <= tail_.size()) return;
    tail_ = std::move(keys);
    afterAppend();
}

void KeySet::toList() {
    std::vector<qint64> keys;
    keys.reserve(size_t(std::max(total_, count_)));
    keys.resize(static_cast<size_t>(count_));
    for (size_t i = 0; i < runs_.size(); ++i)
        for (qint64 p = runs_[i].position, k = runs_[i].key, end = runs_[i].position + runLength(i); p < end; ++p, ++k) keys[size_t(p)] = k;
    list_ = std::move(keys);
    drop(runs_);
    count_ = 0;
    runsMode_ = false;
}

void KeySet::erase(qint64 position) {
    --total_;
    if (!runsMode_) {
        list_.erase(list_.begin() + position);
        return;
    }
    size_t i = runAt(position);
    const qint64 offset = position - runs_[i].position, length = runLength(i);
    size_t following = i + 1;  // the first run whose position moves back by one
    if (length == 1) {
        runs_.erase(runs_.begin() + qsizetype(i));
        following = i;
    } else if (offset == 0) {
        ++runs_[i].key;
    } else if (offset < length - 1) {
        // Split in two: the keys after the one removed start at its place.
        runs_.insert(runs_.begin() + qsizetype(i) + 1, Run{position + 1, runs_[i].key + offset + 1});
    }
    for (size_t j = following; j < runs_.size(); ++j) --runs_[j].position;
    --count_;
    if (!fewRuns(runs_.size(), count_)) toList();
}

void KeySet::erase(const std::vector<qint64>& positions) {
    size_t left = positions.size();
    // Runs: one key at a time from the last, so that the positions still to erase stay where they
    // are (a few runs each).
    while (runsMode_ && left > 0) erase(positions[--left]);
    if (left == 0) return;
    // A list: the keys kept move up in one pass.
    size_t out = size_t(positions[0]), next = 0;
    for (size_t p = out; p < list_.size(); ++p) {
        if (next < left && size_t(positions[next]) == p) {
            ++next;
            continue;
        }
        list_[out++] = list_[p];
    }
    list_.resize(out);
    total_ -= qint64(left);
}

void KeySet::push_back(qint64 key) {
    ++total_;
    appendOne(key);
    if (runsMode_ && !fewRuns(runs_.size(), count_)) toList();
}

qint64 KeySet::findAscending(qint64 key) const {
    if (!tail_.empty() && key >= tail_.front()) {
        const auto at = std::lower_bound(tail_.begin(), tail_.end(), key);
        return at != tail_.end() && *at == key ? tailFrom() + qint64(at - tail_.begin()) : -1;
    }
    if (!runsMode_) {
        const auto at = std::lower_bound(list_.begin(), list_.end(), key);
        return at != list_.end() && *at == key ? qint64(at - list_.begin()) : -1;
    }
    const auto it = std::upper_bound(runs_.begin(), runs_.end(), key, [](qint64 k, const Run& r) { return k < r.key; });
    if (it == runs_.begin()) return -1;
    const size_t i = size_t(it - runs_.begin()) - 1;
    return key - runs_[i].key < runLength(i) ? runs_[i].position + (key - runs_[i].key) : -1;
}

qint64 KeySet::find(qint64 key, qint64 near) const {
    for (qint64 p = std::max<qint64>(0, near - 2); p < std::min(size(), near + 3); ++p)
        if (has(p) && (*this)[p] == key) return p;
    for (size_t i = 0; i < tail_.size(); ++i)
        if (tail_[i] == key) return tailFrom() + qint64(i);
    if (runsMode_) {
        for (size_t i = 0; i < runs_.size(); ++i)
            if (key >= runs_[i].key && key - runs_[i].key < runLength(i)) return runs_[i].position + (key - runs_[i].key);
        return -1;
    }
    const auto at = std::find(list_.begin(), list_.end(), key);
    return at != list_.end() ? qint64(at - list_.begin()) : -1;
}

void KeySet::copy(qint64 from, qint64 n, qint64* out) const {
    qint64 p = from;
    const qint64 end = from + n;
    if (!runsMode_) {
        for (; p < end && p < known(); ++p) *out++ = list_[size_t(p)];
    } else if (p < end && p < known()) {
        size_t i = runAt(p);
        for (; p < end && p < known(); ++p) {
            while (i + 1 < runs_.size() && runs_[i + 1].position <= p) ++i;
            *out++ = runs_[i].key + (p - runs_[i].position);
        }
    }
    for (; p < end; ++p) *out++ = tail_[size_t(p - tailFrom())];
}

}  // namespace engine::detail
