/*
 * Runs real batch files named gonder.bat through TWatchedLaunch in a current directory of their
 * own, and checks the notices for starts that fail. The first test follows a list from PLU.CSV
 * through WritePluDat to the script that picks up PLUDAT; the second reads the launch's report
 * after an end and after a failed start.
 */
#include "plu/Transfer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "datasets/SdfData.h"
#include "platform/classes/FileStream.h"
#include "platform/launch/LaunchTestDir.h"
#include "platform/sysutils/TestSystem.h"
#include "plu/PluExport.h"
#include "plu/PluList.h"

namespace fs = std::filesystem;

namespace {

// Works in a directory of its own, made current, with an empty directory first on PATH.
class TransferTest : public testing::Test {
 protected:
  // Must stay above dir, which is initialised from it: members are built in the order of
  // declaration.
  const LaunchTestDir work{"kelvaro_transfer_"};
  const fs::path dir = work.Path();
};

TEST_F(TransferTest, BatchFileFindsTheCompletePludatInTheCurrentDirectory) {
  WriteFileBytes("PLU.CSV", "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n2,ARMUT,KG,1002,,990,1,1\r\n");
  // The copy gets its final name only once it is whole, so "sent" never stands for half a file.
  WriteFileBytes("gonder.bat", ScriptFor("cp PLUDAT sent.tmp && mv sent.tmp sent\n",
                                         "@copy /b PLUDAT sent.tmp > nul && move sent.tmp sent > nul\r\n"));
  TSdfDataSet list;
  SetUpPluList(list);
  list.SetFileName("PLU.CSV");
  list.Open();
  // Comes before the start, because the script copies PLUDAT as soon as it runs.
  WritePluDat(list);
  TWatchedLaunch launch;
  ASSERT_EQ(launch.Start(kTransferBatchFile), TLaunchResult::Started);

  ASSERT_TRUE(launch.Wait(60000)) << "gonder.bat did not end within a minute";
  ASSERT_TRUE(fs::exists("sent"));
  EXPECT_EQ(ReadFileBytes("sent"), ReadFileBytes("PLUDAT"));
  EXPECT_EQ(fs::file_size("sent"), 183u);  // two records, whole
}

TEST_F(TransferTest, AWatchedTransferTellsWhereItWasAndHowItEnded) {
  WriteFileBytes("PLUDAT", "");
  WriteFileBytes("gonder.bat",
                 ScriptFor("echo sending PLUDAT\nexit 7\n", "@echo sending PLUDAT\r\n@exit /b 7\r\n"));
  TWatchedLaunch launch;
  ASSERT_EQ(launch.Start(kTransferBatchFile), TLaunchResult::Started);
  EXPECT_EQ(launch.Report().Script, (dir / "gonder.bat").string());
  ASSERT_TRUE(launch.Wait(60000));
  EXPECT_EQ(launch.Report().End, TLaunchEnd::Exited);
  EXPECT_EQ(launch.Report().ExitStatus, 7);
  EXPECT_EQ(launch.Report().Output, std::vector<std::string>{"sending PLUDAT"});

  // The second start reuses the same launch: its report must say NotStarted and not keep Exited
  // from the first run.
  fs::remove("gonder.bat");
  EXPECT_EQ(launch.Start(kTransferBatchFile), TLaunchResult::NotFound);
  EXPECT_EQ(launch.Report().End, TLaunchEnd::NotStarted);
}

TEST_F(TransferTest, EachFailedStartHasItsNotice) {
  TWatchedLaunch launch;
  EXPECT_EQ(launch.Start(kTransferBatchFile), TLaunchResult::NotFound);
  EXPECT_EQ(TransferNotice(TLaunchResult::NotFound), "gonder.bat bulunamadi...");
  EXPECT_EQ(TransferNotice(TLaunchResult::CannotStart), "gonder.bat baslatilamadi...");
  EXPECT_EQ(TransferNotice(TLaunchResult::Started), "");
}

}  // namespace
