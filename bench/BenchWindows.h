#pragma once
// Shared pieces of the benchmarks of the record grid window, on top of BenchData.h:
//   - offscreen(): the offscreen platform unless the environment names one (before the
//     QApplication is made);
//   - Zone: the client area the windows open in, 1200 × 800, for the lifetime of the object;
//   - Base: a table Clients of `rows` records generated in a temporary folder, opened shared into
//     gDB (as the Données button does) until the object goes, with the C API's anchor on the same
//     file;
//   - paint(window): the window's grid painted;
//   - recordCounts(args, from, defaults): the numbers of records given on the command line from
//     argument `from` on, or the defaults.

#include "BenchData.h"

#include "data/frmDonneesAfficher.h"
#include "platform/TDBGrid.h"
#include "session/Form.h"
#include "session/basDB.h"

#include <QMdiArea>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

inline void offscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

class Zone {
public:
    Zone() {
        area_.resize(1200, 800);
        area_.show();
        orv::Form::setMdiArea(&area_);
    }
    ~Zone() { orv::Form::setMdiArea(nullptr); }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

private:
    QMdiArea area_;
};

class Base {
public:
    Base(const QString& fileName, qint64 rows) : path(dir_.filePath(fileName)) {
        std::printf("generating %lld records ...\n", static_cast<long long>(rows));
        std::fflush(stdout);
        generateClients(path, rows);
        anchor = std::make_unique<Anchor>(path);
        orv::gBase = path;
        orv::gDB = engine::DBEngine::Workspaces(0).OpenDatabase(path, false);
    }
    ~Base() {
        if (!orv::gDB.isNull() && orv::gDB.IsOpen()) orv::gDB.Close();
        orv::gDB = engine::Database();
        orv::gBase.clear();
    }
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

private:
    QTemporaryDir dir_;

public:
    const QString path;
    std::unique_ptr<Anchor> anchor;
};

inline void paint(orv::frmDonneesAfficher* w) { w->TDBGrid1->view()->viewport()->grab(); }

inline std::vector<qint64> recordCounts(const QStringList& args, int from, std::vector<qint64> defaults) {
    std::vector<qint64> counts;
    for (int i = from; i < args.size(); ++i) counts.push_back(args[i].toLongLong());
    return counts.empty() ? defaults : counts;
}

}  // namespace bench
