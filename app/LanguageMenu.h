#pragma once
// The menu "语言": the language the program starts in from the next start on, remembered in the settings.
#include "Language.h"

#include <QMenu>

class QAction;
class QActionGroup;
class QMenuBar;

class LanguageMenu : public QMenu {
    Q_OBJECT
public:
    explicit LanguageMenu(QWidget *parent = nullptr);

private:
    void choose(Language language);

    QAction *chineseItem = nullptr;
    QAction *englishItem = nullptr;
};

// Puts the language menu into the menu bar in front of `before` (at the end when it is null).
LanguageMenu *addLanguageMenu(QMenuBar *menuBar, QAction *before);
