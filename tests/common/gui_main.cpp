#include "ModalUi.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every test starts with empty program settings and an empty data folder (the provisioning record lives
// there) of its own, never the user's real ones.
class FreshSettings : public ::testing::EmptyTestEventListener {
public:
    explicit FreshSettings(const QString &root) : m_root(root) {}
    void OnTestStart(const ::testing::TestInfo &) override
    {
        const QString folder = m_root + QStringLiteral("/%1").arg(++m_count);
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(QSettings::IniFormat, scope, folder);
            QSettings::setPath(QSettings::NativeFormat, scope, folder);
        }
        qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/data")).toLocal8Bit());
    }

private:
    QString m_root;
    int m_count = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ModalUi::setTestMode(true);
    QTemporaryDir settingsRoot;
    if (!settingsRoot.isValid())
        return 2;
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings(settingsRoot.path()));
    return RUN_ALL_TESTS();
}
