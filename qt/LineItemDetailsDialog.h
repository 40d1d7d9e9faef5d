#pragma once
// The "Detailed Information" dialog: the line item details of one amount field in a grid of
// 250 rows (date, description, amount; cells edited with the masked edit), the total below,
// the comments, and OK, Cancel, Clear, Print and Help. The buffer and the record format are the
// core's (CLineItemDetails); the dialog only shows and edits them.

#include <QDialog>

#include "forms/LineItemDetails.h"

class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace tolvar {
class CDataFile;
class Ui;
}

// Shows the dialog for a field of a copy, its caption naming the line; true when OK saved.
bool RunLineItemDetailsDialog(tolvar::CDataFile& file, tolvar::FormMgr& module, tolvar::FormCopy& copy,
                              tolvar::Field& field, tolvar::Ui& ui, QWidget* parent);

class LineItemDetailsDialog : public QDialog {
    Q_OBJECT

public:
    LineItemDetailsDialog(tolvar::CDataFile& file, tolvar::LineItemKeys keys, tolvar::Ui& ui, QWidget* parent = nullptr);

    tolvar::CLineItemDetails& Details() { return details_; }
    QTableWidget* Grid() const { return grid_; }
    QLabel* TotalLabel() const { return total_; }
    QPlainTextEdit* Comments() const { return comments_; }
    // OK saved the details (the field takes their total).
    bool Saved() const { return saved_; }

    void PressOk();
    void PressClear();

public slots:
    void accept() override;
    void reject() override;

private:
    void FillGrid();
    void CellChanged(int row, int column);
    void RefreshTotal();

    tolvar::CDataFile& file_;
    tolvar::LineItemKeys keys_;
    tolvar::Ui& ui_;
    tolvar::CLineItemDetails details_;
    QTableWidget* grid_ = nullptr;
    QLabel* total_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
    bool filling_ = false;
    bool saved_ = false;
};
