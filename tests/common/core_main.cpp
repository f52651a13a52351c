#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every test starts with a data folder of its own (the provisioning record lives there), never the user's
// real one; the programs a test starts inherit it.
class FreshDataFolder : public ::testing::EmptyTestEventListener {
public:
    explicit FreshDataFolder(const QString &root) : m_root(root) {}
    void OnTestStart(const ::testing::TestInfo &) override
    {
        qputenv("XDG_DATA_HOME", QStringLiteral("%1/%2").arg(m_root).arg(++m_count).toLocal8Bit());
    }

private:
    QString m_root;
    int m_count = 0;
};

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dataRoot;
    if (!dataRoot.isValid())
        return 2;
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder(dataRoot.path()));
    return RUN_ALL_TESTS();
}
