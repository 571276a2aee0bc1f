/*
 * Checks that "PLUDAT" bytes can be read back into records and that two such files, the sent one
 * and the next one, compare to the right list of changes. Inputs are built with the export's own
 * line writers, so a change of the line format reaches these tests too. DiffPluDat takes both
 * files whole and TPluDiff takes them in pieces: the sent file, then the next one, then Finish,
 * which may ask for the sent file again. ReadPluDat's error serves as the reference for what the
 * piecewise and threaded ways must report. Expected changes are mostly compared as TSV text.
 */
#include "plu/PluDiff.h"

#include <gtest/gtest.h>

#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/ErrorText.h"
#include "plu/PluExport.h"
#include "plu/PluList.h"

namespace {

// One record's values in the order the test tables list them: code, price, flag, name. The
// export's AppendPluDatLines takes the name first, so values can't be carried over by position.
struct TPlu {
  std::string code, price, flag, name;
};

// A "PLUDAT" as the export writes it for these records.
std::string PluDat(const std::vector<TPlu>& plus) {
  std::string bytes;
  for (const TPlu& p : plus) {
    // The price line must come before the name line, as the export writes each record. Both calls
    // trim their values, so blanks given at either end do not reach the bytes.
    AppendPriceLine(bytes, p.code, p.price, p.flag);
    AppendNameLine(bytes, p.code, p.name);
  }
  return bytes;
}

// A name as the name item holds it: filled with blanks to 17 bytes.
std::string Filled(std::string name) {
  // Resizing also cuts: a name over 17 bytes loses its end, as in the export. Unlike the export it
  // does not trim, so pass names without outer blanks.
  name.resize(kPluNameLength, ' ');
  return name;
}

std::string Tsv(const std::vector<TPluChange>& changes) {
  std::string text;
  for (const TPluChange& c : changes) text += ChangeTsvLine(c);
  return text;
}

}  // namespace

// A name line is 32 bytes plus its code, so its length alone fixes where the code ends, even with
// TABs inside. The price line runs flag and code together: flag "17" with code "7" gives
// "F1770000001", which could also be flag "1" with code "77" if the code were not known from
// elsewhere.
TEST(PluDiff, ReadsEveryRecordAsTheExportWroteIt) {
  const struct Case {
    TPlu written;
    TPlu read;  // the name as its 17 bytes
  } cases[] = {
      {{"1001", "1250", "1", "ELMA AMASYA"}, {"1001", "1250", "1", Filled("ELMA AMASYA")}},
      {{"", "", "", ""}, {"", "", "", Filled("")}},
      {{"1002", "990", "0", "KASAR PEYNIRI TAM YAGLI"}, {"1002", "990", "0", "KASAR PEYNIRI TAM"}},
      // Inner TABs split items; the reading still finds each value whole.
      {{"10\t03", "12\t50", "1\t0", "A\tB"}, {"10\t03", "12\t50", "1\t0", Filled("A\tB")}},
      // A flag that ends like the code, and the export's own tags inside a value.
      {{"7", "B1", "17", "C7\tD"}, {"7", "B1", "17", Filled("C7\tD")}},
      {{"1004", "18990", "1",
        "KA\xDE"
        "AR \xDDZM\xDDR"},
       {"1004", "18990", "1",
        Filled("KA\xDE"
               "AR \xDDZM\xDDR")}},
  };
  // All cases go into one file, so a record read too long or too short would also spoil the
  // records after it.
  std::vector<TPlu> written;
  for (const Case& c : cases) written.push_back(c.written);
  const std::string bytes = PluDat(written);
  const std::vector<TPluDatItem> items = ReadPluDat(bytes);
  // Must stop the test on a mismatch, because the loop below indexes cases by the number of items
  // read.
  ASSERT_EQ(items.size(), std::size(cases));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TPlu& r = cases[i].read;
    EXPECT_EQ(items[i].Code, r.code) << "record " << i;
    EXPECT_EQ(items[i].Price, r.price) << "record " << i;
    EXPECT_EQ(items[i].Flag, r.flag) << "record " << i;
    EXPECT_EQ(items[i].Name, r.name) << "record " << i;
  }
  EXPECT_TRUE(ReadPluDat("").empty());
}

TEST(PluDiff, AFileNotAsTheExportWritesItIsRefusedWithItsLine) {
  const std::string good = PluDat({{"1001", "1250", "1", "ELMA"}});
  // The cut falls after the LF, so the line keeps its CR LF. The code "1002" used below is as long
  // as "1001", so the same length cuts out its price line exactly.
  const std::string priceLine = good.substr(0, good.find('\n') + 1);
  const std::string nameLine = good.substr(priceLine.size());
  const struct Case {
    const char* what;
    std::string bytes;
    int line;
  } cases[] = {
      {"a price line alone", good + priceLine, 4},
      {"a line end missing", good.substr(0, good.size() - 1), 2},
      {"CR LF as LF", priceLine.substr(0, priceLine.size() - 2) + "\n" + nameLine, 1},
      {"a name of 16 bytes",
       priceLine + "WHFA1001\tB1\tC7\tDELMA" + std::string(12, ' ') + "\t\r\n", 2},
      {"another code in the price line",
       PluDat({{"1002", "1250", "1", "x"}}).substr(0, priceLine.size()) + nameLine, 1},
      {"lines swapped", nameLine + priceLine, 2},
      {"a title", "PLUDAT\r\n" + good, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf([&] { ReadPluDat(c.bytes); }),
              "PLUDAT line " + std::to_string(c.line) + " is not as the export writes it")
        << c.what;
}

TEST(PluDiff, WhatTheListHoldsIsWhatTheExportWouldWrite) {
  const TempDir temp;
  TSdfDataSet list;
  SetUpPluList(list);
  EXPECT_EQ(PluDatOfList(list), "");  // closed: the export writes an empty file
  // The rows cover an empty record, blanks kept inside quotes, a name over 17 bytes, and a short
  // last line without its line end.
  list.SetFileName(temp.Write("PLU.CSV",
                              "1,ELMA AMASYA,KG,1001,,1250,1,1\r\n"
                              "\r\n"
                              "2,\" KASAR PEYNIRI TAM YAGLI\",KG, 1002 ,,990,1,0\n"
                              "3,MUZ"));
  list.Open();
  WritePluDat(list, temp.Path("PLUDAT"));
  // WritePluDat has left the list on its last record, so this also needs PluDatOfList to walk from
  // the first record again.
  EXPECT_EQ(PluDatOfList(list), temp.Read("PLUDAT"));
  EXPECT_TRUE(list.Eof());
  // In Windows-1254 too: what is compared is what that export writes.
  list.Close();
  list.SetFileName(temp.Write("PLU.CSV", "1,\xC3\x87\xC4\xB0LEK,KG,1001,,1250,1,1\r\n"));
  list.Open();
  WritePluDat(list, temp.Path("PLUDAT"), {}, TTextEncoding::Windows1254);
  EXPECT_EQ(PluDatOfList(list, TTextEncoding::Windows1254), temp.Read("PLUDAT"));
  // Shows that the encoding matters for this list: the name is 7 bytes in UTF-8 and 5 in
  // Windows-1254. Without this, the check above would pass even if both calls ignored the
  // encoding.
  EXPECT_NE(PluDatOfList(list), temp.Read("PLUDAT"));
}

TEST(PluDiff, EveryKindOfChangeInTheOrderOfTheNewList) {
  const std::string sent = PluDat({
      {"1001", "1250", "1", "ELMA"},
      {"1002", "990", "1", "ARMUT"},
      {"1003", "500", "0", "AYVA"},
      {"1005", "3000", "1", "KIRAZ"},
      {"1005", "3100", "1", "KIRAZ"},  // the later record counts
      {"1006", "100", "1", "ESKI AD"},
      {"1007", "250", "1", "KASAR PEYNIRI TAM YAGLI"},
      {"1008", "400", "1", "NAR"},
  });
  const std::string next = PluDat({
      {"1002", "1090", "1", "ARMUT"},
      {"1001", "1250", "1", "ELMA AMASYA"},
      {"1004", "700", "1", "INCIR\tKURU"},
      {"1005", "3100", "0", "KIRAZ"},
      {"1006", "200", "0", "YENI AD"},
      // Past its 17 bytes a name may change: the scale gets the same.
      {"1007", "250", "1", "KASAR PEYNIRI TAM TAZE"},
      {"1008", "450", "1", "NAR"},
      {"1008", "400", "1", "NAR"},
  });
  // Changes follow the next file, and removed codes come last. Within a record the order is price,
  // name, flag. Code 1008 gives nothing, since its later record is back at 400, and 1005 is
  // compared with 3100, so only its flag differs.
  const std::vector<TPluChange> changes = DiffPluDat(sent, next);
  // The TAB inside the new name comes out as a backslash and a t, so that each line keeps its four
  // columns.
  EXPECT_EQ(Tsv(changes),
            "price\t1002\t990\t1090\n"
            "name\t1001\tELMA\tELMA AMASYA\n"
            "added\t1004\t\tINCIR\\tKURU\n"
            "flag\t1005\t1\t0\n"
            "price\t1006\t100\t200\n"
            "name\t1006\tESKI AD\tYENI AD\n"
            "flag\t1006\t1\t0\n"
            "removed\t1003\tAYVA\t\n");
  // Counts changes, not records: code 1006 alone makes three of the eight.
  EXPECT_EQ(DiffSummaryLine(changes), "8 changes: 1 added, 1 removed, 2 price, 2 name, 2 flag");
  EXPECT_TRUE(DiffPluDat(sent, sent).empty());
  EXPECT_EQ(DiffSummaryLine({}), "no changes");
  // Kinds without a change are left out, and a single change takes the singular. Index 2 is the
  // added code 1004.
  EXPECT_EQ(DiffSummaryLine({changes[2]}), "1 change: 1 added");
  EXPECT_EQ(Tsv(DiffPluDat("", PluDat({{"1", "5", "1", "X"}}))), "added\t1\t\tX\n");
  EXPECT_EQ(ErrorOf([&] { DiffPluDat(sent, "x"); }),
            "PLUDAT line 1 is not as the export writes it");
}

TEST(PluDiff, AChangeForPeople) {
  // Names are quoted, while prices and flags stand bare unless empty. Name bytes in Windows-1254
  // are shown as UTF-8. The literal is split before "EK" because a hex escape would otherwise take
  // the E as one more digit.
  const struct Case {
    TPluChange change;
    const char* line;
  } cases[] = {
      {{TChangeKind::Added, "1004", "", "INCIR"}, "1004  added  \"INCIR\""},
      {{TChangeKind::Removed, "1003", "AYVA", ""}, "1003  removed  \"AYVA\""},
      {{TChangeKind::Price, "1002", "990", "1090"}, "1002  price  990 -> 1090"},
      {{TChangeKind::Price, "1002", "990", ""}, "1002  price  990 -> \"\""},
      {{TChangeKind::Name, "1001", "ELMA",
        "\xC7\xDD\xC7"
        "EK"},
       "1001  name  \"ELMA\" -> \"ÇİÇEK\""},
      {{TChangeKind::Flag, "10\t05", "1", "0"}, "10\\t05  flag  1 -> 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeLine(c.change), c.line);
}

namespace {

// The bounded comparison with both files handed in pieces of pieceSize bytes.
std::vector<TPluChange> DiffInPieces(const std::string& sent, const std::string& next,
                                     std::size_t pieceSize, int* readings = nullptr) {
  // pieceSize must be above 0, or the loop never moves on. For an empty file take is not called at
  // all, so only the End call tells the diff about it.
  const auto inPieces = [pieceSize](const std::string& bytes, auto&& take) {
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
      take(std::string_view(bytes).substr(at, pieceSize));
  };
  TPluDiff diff;
  inPieces(sent, [&](std::string_view p) { diff.AddSent(p); });
  diff.EndSent();
  inPieces(next, [&](std::string_view p) { diff.AddNext(p); });
  diff.EndNext();
  // Finish receives a function that hands over the sent file once more, in the same pieces.
  // readings counts how often it is called.
  return diff.Finish([&](const std::function<void(std::string_view)>& take) {
    if (readings) ++*readings;
    inPieces(sent, take);
  });
}

}  // namespace

TEST(PluDiff, PiecesOfAnySizeGiveTheChangesOfTheWholeFiles) {
  const std::string sent = PluDat({
      {"1001", "1250", "1", "ELMA"},
      {"A-7", "10", "1", "KOD YAZI"},
      {"1003", "500", "0", "AYVA"},
      {"1003", "510", "0", "AYVA"},  // the later record counts
      {"1006", "100", "1", "ESKI AD"},
      {"0042", "5", "1", "SIFIRLI"},
  });
  const std::string next = PluDat({
      {"1009", "1", "1", "ILK"},  // added twice: the later record counts, where it stands
      {"1001", "1250", "1", "ELMA"},
      {"42", "5", "1", "SIFIRSIZ"},  // another code than "0042"
      {"1006", "200", "1", "YENI AD"},
      {"1006", "100", "1", "ESKI AD"},  // the later record is unchanged
      {"A-7", "11", "0", "KOD YAZI"},
      {"1009", "2", "1", "SON"},
      {"1003", "510", "1", "AYVA"},
  });
  const std::string expected =
      "added\t42\t\tSIFIRSIZ\n"
      "price\tA-7\t10\t11\n"
      "flag\tA-7\t1\t0\n"
      "added\t1009\t\tSON\n"
      "flag\t1003\t0\t1\n"
      "removed\t0042\tSIFIRLI\t\n";
  EXPECT_EQ(Tsv(DiffPluDat(sent, next)), expected);
  // Pieces of one byte cut inside every item and between CR and LF. The last size exceeds either
  // file, so each arrives in one piece.
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                 std::size_t{64}, sent.size() + next.size()})
    EXPECT_EQ(Tsv(DiffInPieces(sent, next, size)), expected) << "pieces of " << size;

  // Only changes send for the old values: an unchanged list is compared from the index alone.
  int readings = 0;
  EXPECT_TRUE(DiffInPieces(sent, sent, 5, &readings).empty());
  EXPECT_EQ(readings, 0);
  // Six changes over four codes still cost one more reading of the sent file, not one per change
  // or code.
  DiffInPieces(sent, next, 5, &readings);
  EXPECT_EQ(readings, 1);
}

TEST(PluDiff, InPiecesAFileNotAsTheExportWritesItIsRefusedWithItsLine) {
  const std::string good = PluDat({{"1001", "1250", "1", "ELMA"}, {"1002", "990", "1", "ARMUT"}});
  const std::size_t firstLine = good.find('\n') + 1;
  for (const std::string& bytes :
       {good + good.substr(0, firstLine), good.substr(0, good.size() - 1),
        good.substr(0, firstLine), good.substr(0, 5), "x\n" + good}) {
    const std::string expected = ErrorOf([&] { ReadPluDat(bytes); });
    // Without an error here, the checks below would only compare an empty text with another.
    ASSERT_NE(expected, "");
    for (const std::size_t size : {std::size_t{1}, std::size_t{4}, bytes.size()}) {
      // An empty file is valid on the other side, so the error can only come from the file under
      // test.
      EXPECT_EQ(ErrorOf([&] { DiffInPieces(bytes, "", size); }), expected) << "sent, " << size;
      EXPECT_EQ(ErrorOf([&] { DiffInPieces("", bytes, size); }), expected) << "next, " << size;
    }
  }
}

TEST(PluDiff, ASentFileThatChangesBetweenItsReadingsIsRefused) {
  const std::string sent = PluDat({{"1001", "1250", "1", "ELMA"}, {"1002", "990", "1", "ARMUT"}});
  // The price of 1001 must differ between the two files: with no change, Finish would not ask for
  // the sent file again and nothing could be noticed.
  const std::string next = PluDat({{"1001", "1290", "1", "ELMA"}, {"1002", "990", "1", "ARMUT"}});
  const struct Case {
    const char* what;
    // What the second reading of the sent file yields. In "a record fewer" the changed record 1001
    // is still intact, so checking just the records that are looked up would not be enough.
    std::string again;
    const char* error;
  } cases[] = {
      {"a value", PluDat({{"1001", "1260", "1", "ELMA"}, {"1002", "990", "1", "ARMUT"}}),
       "The sent PLUDAT changed while it was compared"},
      {"a record fewer", PluDat({{"1001", "1250", "1", "ELMA"}}),
       "The sent PLUDAT changed while it was compared"},
      {"a record more", sent + PluDat({{"1003", "5", "1", "X"}}),
       "The sent PLUDAT changed while it was compared"},
      {"cut short", sent.substr(0, sent.size() - 3),
       "PLUDAT line 4 is not as the export writes it"},
  };
  for (const Case& c : cases) {
    TPluDiff diff;
    diff.AddSent(sent);
    diff.EndSent();
    diff.AddNext(next);
    diff.EndNext();
    const std::string error = ErrorOf([&] {
      diff.Finish([&](const std::function<void(std::string_view)>& take) { take(c.again); });
    });
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(PluDiff, BlocksOnThreadsGiveTheChangesOfOneReadingInOrder) {
  // 3000 records, changed at the records around every 64th (where blocks and marks of many
  // sizes begin), every 500th gone, a code added after every 700th, and one code again at the
  // end with another price: the later record counts, where it stands.
  std::vector<TPlu> sent, next;
  std::string changed, removed;
  for (int i = 0; i < 3000; ++i) {
    const TPlu p{std::to_string(100000 + i), std::to_string(1000 + i), "1",
                 "AD " + std::to_string(i)};
    sent.push_back(p);
    if (i % 500 == 250) {
      removed += "removed\t" + p.code + "\t" + p.name + "\t\n";
      // Also skips the two steps below, so a code that is gone gets no price change in the
      // expected text.
      continue;
    }
    TPlu now = p;
    if (i % 64 == 0 || i % 64 == 63) {
      now.price += "5";
      changed += "price\t" + p.code + "\t" + p.price + "\t" + now.price + "\n";
    }
    next.push_back(now);
    if (i % 700 == 699) {
      next.push_back({"A" + std::to_string(i), "7", "0", "YENI"});
      changed += "added\tA" + std::to_string(i) + "\t\tYENI\n";
    }
  }
  // This is the record of i = 1000, whose price was 2000 and which the loop left unchanged (1000 %
  // 64 is 40). Its one change therefore stands at the end, after those of the loop.
  next.push_back({"101000", "9", "1", "AD 1000"});
  changed += "price\t101000\t2000\t9\n";
  const std::string sentBytes = PluDat(sent), nextBytes = PluDat(next);
  const std::string expected = changed + removed;

  const auto diffWith = [&](const TPluDiffOptions& options, std::size_t pieceSize,
                            const std::string& sentFile, const std::string& nextFile) {
    const auto inPieces = [pieceSize](const std::string& bytes, auto&& take) {
      for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
        take(std::string_view(bytes).substr(at, pieceSize));
    };
    TPluDiff diff(options);
    inPieces(sentFile, [&](std::string_view p) { diff.AddSent(p); });
    diff.EndSent();
    inPieces(nextFile, [&](std::string_view p) { diff.AddNext(p); });
    diff.EndNext();
    return Tsv(diff.Finish([&](const std::function<void(std::string_view)>& take) {
      inPieces(sentFile, take);
    }));
  };
  // One block on one thread: the small list's way.
  const TPluDiffOptions whole{sentBytes.size() + nextBytes.size(), 1, 1u << 20};
  // The plain way must be right before the others are measured against the same text. Its mark
  // interval is larger than the number of records.
  ASSERT_EQ(diffWith(whole, sentBytes.size(), sentBytes, nextBytes), expected);
  // Each size of block (a record each, a few, many) with each count of threads and of records
  // between marks, in small and large pieces.
  const struct {
    std::size_t blockBytes;
    unsigned threads;
    std::size_t markRecords, pieceSize;
  } ways[] = {{1, 8, 1, 7},       {1, 3, 64, 65536},   {1, 1, 1000, 65536},
              {100, 1, 1000, 7},  {100, 8, 1, 65536},  {100, 3, 64, 7},
              {4096, 1, 64, 65536}, {4096, 8, 1000, 7}, {4096, 3, 1, 65536}};
  for (const auto& w : ways)
    EXPECT_EQ(diffWith({w.blockBytes, w.threads, w.markRecords}, w.pieceSize, sentBytes, nextBytes),
              expected)
        << "blocks of " << w.blockBytes << ", " << w.threads << " threads, a mark every "
        << w.markRecords << ", pieces of " << w.pieceSize;

  // The first record not as the export writes it, in a later block of either file, or a file
  // cut short: the error of one reading in order.
  const std::size_t record2000 = PluDat({sent.begin(), sent.begin() + 2000}).size();
  std::string badName = sentBytes, badPrice = sentBytes;
  // The inner search finds the LF of the price line, the outer one that of the name line. Two
  // bytes before it stands the TAB that closes the name item.
  badName[sentBytes.find('\n', sentBytes.find('\n', record2000) + 1) - 2] = 'x';
  badPrice[record2000 + 1] = 'x';
  for (const std::string& bad : {badName, badPrice, sentBytes.substr(0, sentBytes.size() - 5)}) {
    const std::string error = ErrorOf([&] { ReadPluDat(bad); });
    ASSERT_NE(error, "");
    for (const TPluDiffOptions& options :
         {whole, TPluDiffOptions{100, 3, 64}, TPluDiffOptions{4096, 8, 1000}}) {
      EXPECT_EQ(ErrorOf([&] { diffWith(options, 4096, bad, nextBytes); }), error);
      // The next file holds a second fault further on, which another block may meet first. The
      // earlier one must still be the one reported.
      EXPECT_EQ(ErrorOf([&] { diffWith(options, 4096, sentBytes, bad + badName); }), error);
    }
  }
}

TEST(PluDiff, APrintOfBytesIsTheSameHoweverCutAndTellsAByteChanged) {
  std::string bytes;
  // Multiplying by 7 and keeping the low byte runs through all 256 byte values, zero included,
  // before the pattern repeats.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7);
  TBytesPrint whole;
  whole.Add(bytes);
  for (const std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{31}, std::size_t{33}}) {
    TBytesPrint cut;
    for (std::size_t at = 0; at < bytes.size(); at += size) cut.Add(std::string_view(bytes).substr(at, size));
    EXPECT_EQ(cut.Value(), whole.Value()) << "pieces of " << size;
  }
  for (const std::size_t at : {std::size_t{0}, std::size_t{500}, std::size_t{999}}) {
    std::string other = bytes;
    // Flips only the lowest bit, at the first byte, in the middle and at the last byte.
    other[at] ^= 1;
    TBytesPrint print;
    print.Add(other);
    EXPECT_NE(print.Value(), whole.Value()) << "byte " << at;
  }
  TBytesPrint shorter, empty;
  // Drops just the last byte, so a print that missed the end of its input would show here.
  shorter.Add(std::string_view(bytes).substr(0, 999));
  EXPECT_NE(shorter.Value(), whole.Value());
  EXPECT_NE(empty.Value(), whole.Value());
}
