// The download writes decimals with the separator the desktop's locale gives
// the grid, beside dates in the short date form; the field separator stays
// ";". Registered once under a German and once under an English locale, with
// the line expected there ("|" standing for ";").
#include "export/Download.h"
#include "support/ProgramFixture.h"
#include "support/TestDatabase.h"
#include "ui/CheckAuditAction.h"
#include "ui/RelData.h"

#include <QtTest>

using pellmor::test::ProgramFixture;

class DownloadSeparatorTest : public QObject {
    Q_OBJECT

private slots:
    void decimalsAsTheGridShowsThem()
    {
        const QByteArray expected = qgetenv("PELLMOR_EXPECTED_LINE").replace('|', ';');
        QVERIFY2(!expected.isEmpty(), "PELLMOR_EXPECTED_LINE names the line the locale gives");
        ProgramFixture program(pellmor::test::miniatureSchemaSql()
                               + "CREATE TABLE TMP1 (ANLAGE varchar(20)); INSERT INTO TMP1 VALUES ('4000000003');");
        pellmor::exporting::setDownloadDirectory(program.dir.file("Downloads"));
        program.startOnTable("eableablg1");
        TFormRelData& d = *program.relData;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.RG1Items[0], Qt::LeftButton);
        QTest::mouseClick(d.ButtonShow, Qt::LeftButton);
        const std::string file =
            pellmor::test::readFileBytes(program.dir.file("Downloads") / "eableablg_target_eableablg1_all.csv");
        pellmor::exporting::setDownloadDirectory({});
        QVERIFY2(file.find(expected.toStdString()) != std::string::npos, file.c_str());
    }
};

QTEST_MAIN(DownloadSeparatorTest)
#include "test_download_separator.moc"
