#pragma once
// The forms explorer on screen: the tree of modules, categories and forms on the left, the
// copies of the selected form on the right ("Name" and "In Use"), and the buttons Add State,
// Open Form, Open QnA, Delete and Close. Every click goes to the core explorer
// (CFormsExpView), which decides what it means.

#include <QWidget>

#include <functional>

#include "forms/FormsExplorer.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class FormsExplorer : public QWidget {
    Q_OBJECT

public:
    FormsExplorer(tolvar::CFormsExpView& explorer, QWidget* parent = nullptr);

    // Run after every click the explorer handled, so that the main window can follow.
    void SetAfterAction(std::function<void()> fn) { afterAction_ = std::move(fn); }

    // Reads the tree, the list and the selection of the core again.
    void Refresh();

    tolvar::CFormsExpView& Core() { return explorer_; }
    QTreeWidget* Tree() const { return tree_; }
    QTreeWidget* CopiesList() const { return list_; }
    QPushButton* Button(const QString& name) const;

private:
    void FillList();
    void TreeSelected();
    void ListSelected();
    void Run(const std::function<void()>& action);
    void RefreshButtons();
    void TreeMenu(const QPoint& at);
    void ListMenu(const QPoint& at);

    tolvar::CFormsExpView& explorer_;
    QTreeWidget* tree_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* addState_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* openQnA_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* close_ = nullptr;
    std::function<void()> afterAction_;
    bool filling_ = false;
};
