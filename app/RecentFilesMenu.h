#pragma once
// The recent files as numbered items of a menu ("&1 name", ...), each with its full path as tool tip.
#include <QList>
#include <QObject>

class QAction;
class QMenu;

class RecentFilesMenu : public QObject {
    Q_OBJECT
public:
    // The items go into menu before the action before, followed by a separator; they are named
    // RecentFile1, RecentFile2, ... The list is read again each time the menu opens.
    RecentFilesMenu(QMenu *menu, QAction *before);

    // Shows the list as it is stored now.
    void refresh();

protected:
    // With the menu open, Alt does not close it (as some styles make it do) and Alt+digit picks an item.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void chosen(const QString &path);

private:
    QMenu *m_menu;
    QAction *m_separator;
    QList<QAction *> m_items;
};
