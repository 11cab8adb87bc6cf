// The record grid on ten million records, one in a thousand deleted: the grid opens at once,
// scrolls to the end, to the middle and back showing the right records. A table generated in a
// temporary folder; it takes a while, so this is not part of the ordinary run:
//   make test-big
#include "engine/Dao.h"
#include "engine/RecordsetImpl.h"
#include "platform/DataControl.h"
#include "platform/RecordsetGridSource.h"
#include "platform/TDBGrid.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr qint64 kRecords = 10'000'000;

// The ID at a position of the table once every ID ending in 500 is deleted.
qint64 idAt(qint64 position) {
    const qint64 block = position / 999, r = position % 999;
    return block * 1000 + (r < 499 ? r + 1 : r + 2);
}

}  // namespace

TEST(GridTenMillion, ScrollsToTheEndAndBackShowingTheRightRecords) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Grand.mdb"));
    {
        engine::Database db = engine::DBEngine::Workspaces(0).CreateDatabase(path, engine::dbLangGeneral, engine::dbVersion40);
        engine::TableDef t = db.CreateTableDef(QStringLiteral("Grand"));
        t.Fields().Append(t.CreateField(QStringLiteral("ID"), engine::dbLong));
        t.Fields().Append(t.CreateField(QStringLiteral("Nom"), engine::dbText, 20));
        db.TableDefs().Append(t);
        db.Close();
    }
    {
        // Written straight into the file, in one transaction.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        const QByteArray fill = QStringLiteral("PRAGMA synchronous=OFF; BEGIN; "
                                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                               "INSERT INTO \"Grand\" (\"ID\", \"Nom\") SELECT i, 'Nom' || i FROM n; "
                                               "DELETE FROM \"Grand\" WHERE \"ID\" % 1000 = 500; COMMIT;")
                                    .arg(kRecords)
                                    .toUtf8();
        ASSERT_EQ(sqlite3_exec(raw, fill.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    const qint64 count = kRecords - kRecords / 1000;

    engine::Database db = engine::DBEngine::Workspaces(0).OpenDatabase(path);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new orv::TDBGrid(&window);
    auto* data = new orv::DataControl(&window);
    layout->addWidget(grid);
    layout->addWidget(data);
    grid->setDataSource(data);
    window.resize(700, 500);
    window.show();

    QElapsedTimer opening;
    opening.start();
    auto source = std::make_shared<orv::RecordsetGridSource>(db.OpenRecordset(QStringLiteral("SELECT ID, Nom FROM Grand")));
    data->setRecordset(source);
    grid->view()->viewport()->grab();
    EXPECT_LT(opening.elapsed(), 10'000) << "the first screen waits for no key but the first ones";
    EXPECT_EQ(grid->RowCount(), count);
    EXPECT_EQ(grid->Columns(0).Text(), QStringLiteral("1"));
    QAbstractItemModel* model = grid->view()->model();
    QScrollBar* bar = grid->view()->verticalScrollBar();
    EXPECT_LT(model->rowCount(), 100) << "a window of rows, not one row per record";

    // The first record shown at a scroll bar position, and the next ones under it.
    auto expectShownFrom = [&](qint64 position) {
        grid->view()->viewport()->grab();
        ASSERT_EQ(bar->value(), position);
        for (int r = 0; r < model->rowCount(); r += 7)
            ASSERT_EQ(model->index(r, 0).data().toString(), QString::number(idAt(position + r))) << "row " << r << " from " << position;
        ASSERT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Nom%1").arg(idAt(position)));
    };

    data->MoveLast();
    grid->view()->viewport()->grab();
    EXPECT_EQ(grid->Row(), count - 1);
    EXPECT_EQ(grid->Columns(0).Text(), QString::number(kRecords));
    EXPECT_EQ(model->index(model->rowCount() - 1, 0).data().toString(), QString::number(kRecords));
    expectShownFrom(bar->maximum());
    for (qint64 position : {count / 2, count / 3, qint64(1234567), count - 5000, qint64(999), qint64(0)}) {
        bar->setValue(int(position));
        expectShownFrom(position);
    }
    // Back to the last record from the middle, then to the first with the keys.
    bar->setValue(int(count / 2));
    QTest::keyClick(grid->view(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), count - 1);
    expectShownFrom(bar->maximum());
    QTest::keyClick(grid->view(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), 0);
    expectShownFrom(0);
    // The keys are kept as runs: a few runs, not a list of ten million keys.
    EXPECT_LT(source->recordset().impl()->keys.bytes(), size_t(1) << 20);
    data->setRecordset(nullptr);
    db.Close();
}
