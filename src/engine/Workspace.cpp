// The default workspace's transactions: BeginTrans, CommitTrans and Rollback over every database
// opened through the workspace. A database joins the transaction at its first write (structure
// changes, Execute, record sets), so that databases only read meanwhile hold no lock; each change
// inside stays all-or-nothing by itself (a savepoint of the transaction), and other connections
// see the transaction's work all at once when it is committed, or never.
#include "engine/DaoImpl.h"

namespace engine::detail {

namespace {

struct WorkspaceState {
    int level = 0;
    std::vector<std::weak_ptr<DatabaseImpl>> databases;

    // The databases still open, in the order they were opened; the others are forgotten.
    std::vector<std::shared_ptr<DatabaseImpl>> open() {
        std::vector<std::shared_ptr<DatabaseImpl>> alive;
        std::vector<std::weak_ptr<DatabaseImpl>> kept;
        for (const auto& w : databases) {
            auto d = w.lock();
            if (!d || !d->connection) continue;
            kept.push_back(w);
            alive.push_back(std::move(d));
        }
        databases = std::move(kept);
        return alive;
    }
};

WorkspaceState& workspace() {
    static WorkspaceState state;
    return state;
}

// Ends the workspace transaction on every database after a failure: what each still holds is
// rolled back.
void abandonAll(const std::vector<std::shared_ptr<DatabaseImpl>>& databases) {
    for (const auto& d : databases) {
        if (!d->connection) continue;
        d->connection->abandonWorkspace();
        d->releaseClaims();
        d->afterRollback();
    }
    workspace().level = 0;
}

}  // namespace

void DatabaseImpl::enterWorkspace(const std::shared_ptr<DatabaseImpl>& db) {
    WorkspaceState& w = workspace();
    w.open();
    w.databases.push_back(db);
    for (int i = 0; i < w.level; ++i) db->conn().beginWorkspaceLevel();
}

void DatabaseImpl::afterRollback() {
    touched.clear();
    ++writes;
    // Whatever happens below, the next look at the model reads the catalogue again.
    seenVersion = -1;
    seenStamp.clear();
    try {
        sync();
    } catch (const EngineError&) {
    }
}

int transactionLevel() { return workspace().level; }

void beginTrans() {
    WorkspaceState& w = workspace();
    const auto databases = w.open();
    size_t begun = 0;
    try {
        for (; begun < databases.size(); ++begun) databases[begun]->conn().beginWorkspaceLevel();
    } catch (...) {
        // The level is begun on every database or on none.
        for (size_t i = 0; i < begun; ++i) databases[i]->conn().rollbackWorkspaceLevel();
        throw;
    }
    ++w.level;
}

void commitTrans() {
    WorkspaceState& w = workspace();
    if (w.level == 0) raise(Err::NoTransaction, {}, QStringLiteral("DAO.Workspace"));
    const bool outermost = w.level == 1;
    const auto databases = w.open();
    for (const auto& d : databases) {
        try {
            if (outermost) d->beforeCommit();
            d->conn().commitWorkspaceLevel();
        } catch (...) {
            // A commit refused (the file locked by a reader, a full disk): the whole transaction
            // is rolled back on the databases not committed yet, and the error raised.
            abandonAll(databases);
            throw;
        }
        if (outermost) d->releaseClaims();
    }
    --w.level;
}

void rollbackTrans() {
    WorkspaceState& w = workspace();
    if (w.level == 0) raise(Err::NoTransaction, {}, QStringLiteral("DAO.Workspace"));
    const bool outermost = w.level == 1;
    for (const auto& d : w.open()) {
        const bool undone = d->conn().rollbackWorkspaceLevel();
        if (outermost) d->releaseClaims();
        if (undone) d->afterRollback();
    }
    --w.level;
}

}  // namespace engine::detail
