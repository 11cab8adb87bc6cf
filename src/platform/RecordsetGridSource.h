#pragma once
// The rows of an engine record set for a grid in bound mode: a GridSource over engine::Recordset.
//
// The record set is a keyset, so everything the grid asks is cheap: the row count is the keyset's
// size, values are read by position from the set's own cache of pages (never by walking the set,
// never copied into another cache), a row's bookmark is its key and a key's row its position. The grid's writes go through the record set (Edit / AddNew /
// Delete), with the table's rules; a refusal raises the engine's error and leaves the data as it
// was. The current row of the data control is the record set's current record, so that code
// working on "the current record" of the set finds the row the user is on.
//
// Reading never throws: a set whose database was closed under the grid shows no rows, and rows
// that cannot be read show empty, their error reported once through readFailed().

#include "engine/Dao.h"
#include "platform/GridSource.h"

namespace orv {

class RecordsetGridSource : public GridSource {
    Q_OBJECT
public:
    explicit RecordsetGridSource(engine::Recordset recordset, QObject* parent = nullptr);

    // The record set shown (the same engine object as the one given).
    const engine::Recordset& recordset() const { return rs_; }

    int rowCount() const override;
    int columnCount() const override;
    QString columnName(int column) const override;
    int columnType(int column) const override;
    bool columnUpdatable(int column) const override;

    QVariant value(int row, int column) override;
    void sync() override;
    std::vector<QVariantList> fetchRows(int first, int count) override;
    QVariant bookmark(int row) const override;
    int rowOfBookmark(const QVariant& bookmark) const override;

    bool canUpdate() const override { return updatable(); }
    bool canAddNew() const override { return updatable(); }
    bool canDelete() const override { return updatable(); }

    void setCurrentRow(int row) override;
    // All of them in one transaction of the database, or none (Recordset::DeleteBookmarks).
    int deleteRows(const QList<QVariant>& bookmarks) override;

protected:
    void writeValue(int row, int column, const QVariant& value) override;
    int insertRow(const QMap<int, QVariant>& values) override;
    void removeRow(int row) override;

private:
    bool updatable() const;
    // Makes a row the set's current record; 3021 when there is no such row.
    void goTo(int row);

    engine::Recordset rs_;
    // A failure to read rows was reported: the next ones are not.
    void reportReadFailure(const engine::EngineError& error);
    bool readFailureReported_ = false;
    // Field names and types, read once: the grid asks for them at every paint.
    struct FieldInfo {
        QString name;
        int type = engine::dbText;
        bool updatable = false;
    };
    std::vector<FieldInfo> fields_;
};

}  // namespace orv
