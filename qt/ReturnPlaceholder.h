#pragma once
// What the main window's central area shows until the interview view takes its place: the
// frame's tiled background and a panel naming the open return.

#include <QWidget>

class QLabel;

class ReturnPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit ReturnPlaceholder(QWidget* parent = nullptr);

    void SetReturn(const QString& title, const QString& path);
    QString TitleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QLabel* path_;
};
