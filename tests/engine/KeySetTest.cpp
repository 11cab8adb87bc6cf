// The keys of a record set kept as runs of consecutive keys or as a list: every operation gives
// what a plain list of the same keys gives, whatever the form they start in.
#include "engine/KeySet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using engine::detail::KeySet;

namespace {

void expectSame(const KeySet& keys, const std::vector<qint64>& model, const char* step) {
    ASSERT_EQ(keys.size(), qint64(model.size())) << step;
    std::vector<qint64> all(model.size());
    keys.copy(0, qint64(model.size()), all.data());
    ASSERT_EQ(all, model) << step;
    for (size_t i = 0; i < model.size(); i += 1 + model.size() / 50) ASSERT_EQ(keys[qint64(i)], model[i]) << step;
    EXPECT_EQ(keys.ascending(), std::is_sorted(model.begin(), model.end())) << step;
}

// Keys 1..2000 with some missing; runs collected in an order other than the keys'.
std::vector<qint64> withGaps() {
    std::vector<qint64> keys;
    for (qint64 k = 1; k <= 2000; ++k)
        if (k % 97 != 0 && (k < 500 || k > 520)) keys.push_back(k);
    return keys;
}

}  // namespace

TEST(KeySet, EveryFormAnswersAsAList) {
    const std::vector<qint64> gaps = withGaps();
    std::vector<jet::KeyRun> runs;
    for (qint64 k : gaps) {
        if (!runs.empty() && runs.back().first + runs.back().count == k)
            ++runs.back().count;
        else
            runs.push_back({k, 1});
    }
    std::reverse(runs.begin(), runs.end());  // as an index in another order gives them
    std::vector<qint64> scattered(500);
    std::mt19937_64 seed(7);
    for (auto& k : scattered) k = qint64(seed() % 1000000);
    std::sort(scattered.begin(), scattered.end());
    scattered.erase(std::unique(scattered.begin(), scattered.end()), scattered.end());
    std::shuffle(scattered.begin(), scattered.end(), seed);

    struct Start {
        const char* name;
        std::function<void(KeySet&)> make;
        std::vector<qint64> model;
    };
    std::vector<qint64> range(3000);
    for (size_t i = 0; i < range.size(); ++i) range[i] = qint64(i) + 10;
    const Start starts[] = {
        {"range", [](KeySet& k) { k.setRange(10, 3000); }, range},
        {"runs out of order", [&](KeySet& k) { k.setSortedRuns(runs); }, gaps},
        {"list with runs", [&](KeySet& k) { k.setList(std::vector<qint64>(gaps)); }, gaps},
        {"scattered list", [&](KeySet& k) { k.setList(std::vector<qint64>(scattered)); }, scattered},
        {"empty", [](KeySet& k) { k.setRange(0, 0); }, {}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        KeySet keys;
        start.make(keys);
        std::vector<qint64> model = start.model;
        expectSame(keys, model, "start");
        std::mt19937_64 random(42);
        qint64 next = model.empty() ? 1 : *std::max_element(model.begin(), model.end()) + 1;
        qint64 lowest = -1;
        for (int step = 0; step < 400; ++step) {
            const int what = int(random() % 5);
            if (what == 4 && !model.empty()) {
                // Several deleted at once (a selection), their positions in order.
                std::vector<qint64> at;
                for (int i = int(random() % 12); i >= 0; --i) at.push_back(qint64(random() % model.size()));
                std::sort(at.begin(), at.end());
                at.erase(std::unique(at.begin(), at.end()), at.end());
                keys.erase(at);
                for (auto it = at.rbegin(); it != at.rend(); ++it) model.erase(model.begin() + *it);
            } else if (what < 2 && !model.empty()) {
                // Deleted at the start, the end, or anywhere.
                const qint64 n = qint64(model.size());
                const qint64 at = what == 0 ? (random() % 2 ? 0 : n - 1) : qint64(random() % quint64(n));
                keys.erase(at);
                model.erase(model.begin() + at);
            } else if (what == 2) {
                // Added: the next key, or one smaller than any.
                const qint64 key = random() % 3 == 0 ? lowest-- : next++;
                keys.push_back(key);
                model.push_back(key);
            } else if (!model.empty()) {
                // Found where the model has it; a key not in the set is not found.
                const size_t at = size_t(random() % model.size());
                if (std::is_sorted(model.begin(), model.end())) {
                    EXPECT_EQ(keys.findAscending(model[at]), qint64(at));
                }
                EXPECT_EQ(keys.find(model[at], qint64(random() % model.size())), qint64(at));
                EXPECT_EQ(keys.find(next + 1000, 0), -1);
                if (std::is_sorted(model.begin(), model.end())) {
                    EXPECT_EQ(keys.findAscending(next + 1000), -1);
                }
                const qint64 from = qint64(random() % model.size()), n = std::min<qint64>(70, qint64(model.size()) - from);
                std::vector<qint64> part(static_cast<size_t>(n));
                keys.copy(from, n, part.data());
                EXPECT_TRUE(std::equal(part.begin(), part.end(), model.begin() + from));
            }
            if (step % 40 == 0) expectSame(keys, model, "after steps");
        }
        expectSame(keys, model, "at the end");
    }
}

// A set whose keys come in parts, as a reader hands them over, and from its end, as the set reads
// them itself: the known positions answer as the list does, the others are not claimed known,
// and once the parts meet, the set is that list, whatever the order of arrival.
TEST(KeySet, PartlyKnownSetsAnswerForTheirKnownPositionsOnly) {
    const std::vector<qint64> gaps = withGaps();
    std::vector<qint64> scattered;
    for (qint64 k = 1; k <= 3000; k += 2 + k % 3) scattered.push_back(k);
    const struct {
        const char* name;
        const std::vector<qint64>& model;
        bool asRuns;     // chunks handed over as runs
        qint64 tail;     // keys read from the end before the chunks come (0: none)
        qint64 chunk;    // keys per chunk
    } cases[] = {
        {"runs, no tail", gaps, true, 0, 500},      {"runs, a tail", gaps, true, 300, 700},
        {"keys, a long tail", gaps, false, 1500, 97}, {"scattered keys, a tail", scattered, false, 64, 200},
        {"scattered as runs", scattered, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qint64>& model = c.model;
        const qint64 n = qint64(model.size());
        KeySet keys;
        keys.expect(n);
        EXPECT_EQ(keys.size(), n);
        EXPECT_FALSE(keys.has(0));
        if (c.tail > 0) keys.setTail(std::vector<qint64>(model.end() - c.tail, model.end()));
        qint64 given = 0;
        while (given < n) {
            const qint64 m = std::min(c.chunk, n - given);
            if (c.asRuns) {
                std::vector<jet::KeyRun> runs;
                for (qint64 i = given; i < given + m; ++i) {
                    if (!runs.empty() && runs.back().first + runs.back().count == model[size_t(i)])
                        ++runs.back().count;
                    else
                        runs.push_back({model[size_t(i)], 1});
                }
                keys.appendRuns(runs.data(), runs.size());
            } else {
                keys.append(model.data() + given, m);
            }
            given += m;
            // Known: the prefix given and the tail; nothing else is claimed.
            for (qint64 p = 0; p < n; p += 1 + n / 60) {
                const bool known = p < given || p >= n - c.tail;
                ASSERT_EQ(keys.has(p), known) << p;
                if (known) {
                    ASSERT_EQ(keys[p], model[size_t(p)]) << p;
                }
            }
            ASSERT_EQ(keys.has(0, given - 1), true);
            ASSERT_EQ(keys.complete(), given >= n - c.tail);
            const qint64 probe = given > 0 ? given / 2 : -1;
            if (probe >= 0) {
                EXPECT_EQ(keys.findAscending(model[size_t(probe)]), probe);
                EXPECT_EQ(keys.find(model[size_t(probe)], 0), probe);
            }
            if (keys.complete()) break;
        }
        expectSame(keys, model, "once the parts met");
        EXPECT_LE(keys.bytes(), size_t(n) * sizeof(qint64)) << "8 bytes a key at most";
        // A tail read again, longer, after the set is complete changes nothing.
        keys.setTail(std::vector<qint64>(model.end() - std::min<qint64>(n, 100), model.end()));
        expectSame(keys, model, "tail after the end");
        // The complete set takes the changes of a set.
        keys.erase(0);
        keys.push_back(model.back() + 10);
        std::vector<qint64> changed(model.begin() + 1, model.end());
        changed.push_back(model.back() + 10);
        expectSame(keys, changed, "changed");
    }
}
