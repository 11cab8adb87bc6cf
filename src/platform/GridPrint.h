#pragma once
// Printing a grid: the print settings of one grid (TDBGrid::PrintInfo()), its print preview and
// its printing. One renderer draws the pages for both: the grid's visible columns in display
// order, every row (read a page at a time, never all at once), the column headers on the first
// page or on every page, and the page header and footer.
//
// Header and footer texts use these codes: "\t" (backslash and t) separates the left, centre and
// right sections; "\p" is the page number and "\P" the page count; "\\" a backslash.

#include <QString>
#include <QStringList>
#include <vector>

class QPrinter;
class QPainter;

namespace orv {

class TDBGrid;

// Above this many pages the preview asks before it draws them all.
inline constexpr int kApercuPagesSansQuestion = 300;

class GridPrintInfo {
public:
    explicit GridPrintInfo(TDBGrid* grid) : grid_(grid) {}

    // 1 portrait, 2 landscape.
    int Orientation() const { return orientation_; }
    void setOrientation(int orientation) { orientation_ = orientation == 2 ? 2 : 1; }
    QString PageHeader() const { return pageHeader_; }
    void setPageHeader(const QString& text) { pageHeader_ = text; }
    QString PageFooter() const { return pageFooter_; }
    void setPageFooter(const QString& text) { pageFooter_ = text; }
    // Column headers on every page (else on the first page only).
    bool RepeatColumnHeaders() const { return repeatHeaders_; }
    void setRepeatColumnHeaders(bool repeat) { repeatHeaders_ = repeat; }

    // The print preview, modal (shown through the prompt service); it can print from there.
    void PrintPreview();
    // Prints after the print dialog (shown through the prompt service); false when cancelled.
    // A printer that cannot be printed on raises GridError 482.
    bool PrintData();
    // Prints into a PDF file without a dialog; false when the file cannot be written.
    bool PrintToPdf(const QString& path);

    // Draws every page on a printer as it is set up (the preview's own orientation buttons act on
    // it); false when the printer cannot be painted on.
    bool render(QPrinter& printer);
    // Number of pages the grid takes on that printer, counted without fetching any row.
    int pageCount(QPrinter& printer);
    // Applies the settings (orientation) to a printer.
    void setUp(QPrinter& printer) const;

    // The three sections (left, centre, right) of a header or footer text for a page.
    static QStringList sections(const QString& text, int page, int pages);

private:
    struct Plan;
    Plan plan(QPrinter& printer) const;

    TDBGrid* grid_;
    int orientation_ = 1;
    QString pageHeader_;
    QString pageFooter_;
    bool repeatHeaders_ = false;
};

}  // namespace orv
