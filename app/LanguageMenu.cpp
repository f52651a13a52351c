#include "LanguageMenu.h"

#include "ModalUi.h"

#include <QActionGroup>
#include <QMenuBar>

LanguageMenu::LanguageMenu(QWidget *parent) : QMenu(tr("语言"), parent)
{
    setObjectName(QStringLiteral("NLanguage"));
    auto *group = new QActionGroup(this);
    // Each language is named in its own words, so a user who cannot read the other one still finds it.
    chineseItem = addAction(QStringLiteral("中文"));
    chineseItem->setObjectName(QStringLiteral("NLanguageChinese"));
    englishItem = addAction(QStringLiteral("English"));
    englishItem->setObjectName(QStringLiteral("NLanguageEnglish"));
    for (QAction *item : {chineseItem, englishItem}) {
        item->setCheckable(true);
        group->addAction(item);
    }
    // Checked: the language the next start uses when the command line does not say.
    const Language next = languageFromCode(storedLanguageCode()).value_or(installedLanguage());
    (next == Language::English ? englishItem : chineseItem)->setChecked(true);
    connect(chineseItem, &QAction::triggered, this, [this] { choose(Language::Chinese); });
    connect(englishItem, &QAction::triggered, this, [this] { choose(Language::English); });
}

void LanguageMenu::choose(Language language)
{
    storeLanguage(language);
    if (language != installedLanguage())
        ModalUi::showMessage(parentWidget(), tr("界面语言将在下次启动程序时更改。"));
}

LanguageMenu *addLanguageMenu(QMenuBar *menuBar, QAction *before)
{
    auto *menu = new LanguageMenu(menuBar);
    if (before)
        menuBar->insertMenu(before, menu);
    else
        menuBar->addMenu(menu);
    return menu;
}
