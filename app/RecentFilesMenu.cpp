/*
 * Creates MaxCount actions once, in the menu before a given action. Each refresh shows as many of
 * them as there are stored files and hides the rest, along with the separator when the list is
 * empty. Each visible action carries its path as data, and triggering it emits chosen with that
 * path. An event filter on the menu lets Alt+1 to Alt+8 pick items.
 */
#include "RecentFilesMenu.h"

#include "RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The file name, or the whole path where two entries share a file name; '&' shown as itself.
QString itemName(const QStringList &files, int index)
{
    const QString name = QFileInfo(files.at(index)).fileName();
    int sameName = 0;
    for (const QString &file : files)
        sameName += QFileInfo(file).fileName() == name ? 1 : 0;
    // For example, /a/p.cfg and /b/p.cfg both show their full native paths, while a file whose
    // name is unique shows only its name.
    const QString shown = sameName > 1 ? QDir::toNativeSeparators(files.at(index)) : name;
    // Menu texts treat '&' as the mnemonic marker, so it is doubled to appear literally.
    return QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

RecentFilesMenu::RecentFilesMenu(QMenu *menu, QAction *before) : QObject(menu), m_menu(menu)
{
    m_menu->setToolTipsVisible(true);
    for (int i = 0; i < RecentFiles::MaxCount; ++i) {
        auto *item = new QAction(m_menu);
        item->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, item] { emit chosen(item->data().toString()); });
        m_menu->insertAction(before, item);
        m_items.append(item);
    }
    m_separator = m_menu->insertSeparator(before);
    connect(m_menu, &QMenu::aboutToShow, this, &RecentFilesMenu::refresh);
    m_menu->installEventFilter(this);
    // The first refresh sets the items and the separator before the menu ever opens.
    refresh();
}

bool RecentFilesMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_menu || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Alt)
        return true; // the Alt of Alt+digit: the menu stays open for the digit
    // Qt's key codes for the digits are consecutive, so Alt+3 gives index 2 and Alt+0 gives -1,
    // which is rejected below.
    const int index = key->key() - Qt::Key_1;
    // Hidden items, beyond the stored count, cannot be picked.
    if (key->modifiers() != Qt::AltModifier || index < 0 || index >= m_items.size() || !m_items.at(index)->isVisible())
        return false;
    // The menu is hidden first, so the handler of chosen runs with the menu already closed.
    m_menu->hide();
    m_items.at(index)->trigger();
    return true;
}

void RecentFilesMenu::refresh()
{
    const QStringList files = RecentFiles::list();
    for (int i = 0; i < m_items.size(); ++i) {
        QAction *item = m_items.at(i);
        item->setVisible(i < files.size());
        if (i >= files.size())
            continue;
        // The leading "&1" makes the digit the item's mnemonic.
        item->setText(QStringLiteral("&%1 %2").arg(QString::number(i + 1), itemName(files, i)));
        item->setToolTip(QDir::toNativeSeparators(files.at(i)));
        item->setData(files.at(i));
    }
    m_separator->setVisible(!files.isEmpty());
}
