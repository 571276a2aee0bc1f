// LineToRecord and RecordToLine, fixed-width and delimited, on any line and any field widths;
// and the fetch, which makes the same record text in the dataset's own buffers.
//
// Input: a mode letter ("d" delimited, "f" fixed-width; upper case: TrimSpace off), the
// delimiter, the field count ("1" to "8"), one width per field ("0" is 0, "<" is 12, "o" 63),
// then the file's bytes. The file's lines, and those bytes taken as one line, are converted.
#include <cstring>
#include <memory>

#include "datasets/SdfData.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sysutils/StrUtils.h"

namespace {

constexpr char kQuote = '"';

// Opens the conversion pair of either format to the fuzzer.
template <typename DataSet>
class Probe : public DataSet {
 public:
  using DataSet::LineToRecord;
  using DataSet::RecordToLine;
  std::size_t Length() const { return this->RecordLength; }
  const TStringList& Lines() const { return this->RecordLines; }
};

struct Layout {
  bool Delimited;
  bool TrimSpace;
  char Delimiter;
  std::vector<std::size_t> Widths;
};

Layout TakeLayout(std::string_view& input) {
  Layout layout;
  const unsigned char mode = TakeByte(input, 'd');
  layout.Delimited = (mode | 0x20) != 'f';
  layout.TrimSpace = (mode & 0x20) != 0;  // lower case
  layout.Delimiter = static_cast<char>(TakeByte(input, ','));
  const std::size_t count = ((TakeByte(input, '1') - '1') & 7u) + 1;
  for (std::size_t i = 0; i < count; ++i)
    layout.Widths.push_back((TakeByte(input, '<') - '0') & 63u);
  return layout;
}

void Configure(TFixedFormatDataSet& ds, const Layout& layout, const std::string& path) {
  TStringList schema;
  for (std::size_t i = 0; i < layout.Widths.size(); ++i)
    schema.Add(Format("F%zu=%zu", i + 1, layout.Widths[i]));
  ds.SetSchema(schema);
  ds.SetTrimSpace(layout.TrimSpace);
  ds.SetFileName(path);
  if (auto* sdf = dynamic_cast<TSdfDataSet*>(&ds)) sdf->SetDelimiter(layout.Delimiter);
}

// The record text as the fetch puts it into a buffer: RecordLength bytes, the text cut to them
// or followed by zero bytes. The buffer is exactly that long, so that a read past the record
// text is caught.
std::unique_ptr<char[]> RecordBuffer(std::string_view text, std::size_t length) {
  std::unique_ptr<char[]> buffer(new char[length]);
  const std::size_t n = std::min(text.size(), length);
  std::memcpy(buffer.get(), text.data(), n);
  std::memset(buffer.get() + n, 0, length - n);
  return buffer;
}

// The values of a record text that ends at its first zero byte: each slot's text before that
// end, trimmed (codes 0 to 32).
std::vector<std::string> Values(const std::unique_ptr<char[]>& record, std::size_t length,
                                const Layout& layout) {
  const std::size_t end = ::strnlen(record.get(), length);
  std::vector<std::string> values;
  std::size_t start = 0;
  for (const std::size_t width : layout.Widths) {
    const std::size_t stop = std::min(start + width, end);
    values.emplace_back(start < stop
                            ? TrimView(std::string_view(record.get() + start, stop - start))
                            : std::string_view());
    start += width;
  }
  return values;
}

// Whether the delimited format writes these values so that they read back as themselves. The
// format names the exceptions: a delimiter that is the quote or that reading passes over in
// front of a field (where an empty value stands before another value); a value without the
// delimiter that begins with a quote (it reads back as a quoted field); a value with the
// delimiter that holds a quote followed by the delimiter, CR or LF (that quote closes it).
bool ReadsBackAsItself(const std::vector<std::string>& values, char delimiter) {
  if (delimiter == kQuote) return false;
  const auto d = static_cast<unsigned char>(delimiter);
  if (d >= 1 && d <= 32) {
    bool empty = false;
    for (const std::string& v : values) {
      if (!v.empty() && empty) return false;
      empty = empty || v.empty();
    }
  }
  for (const std::string& v : values) {
    const bool enclosed = v.find(delimiter) != std::string::npos;
    if (!enclosed && !v.empty() && v.front() == kQuote) return false;
    if (!enclosed) continue;
    for (std::size_t q = v.find(kQuote); q != std::string::npos; q = v.find(kQuote, q + 1))
      if (q + 1 < v.size() && (v[q + 1] == delimiter || v[q + 1] == '\r' || v[q + 1] == '\n'))
        return false;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& values) {
  std::string all;
  for (const std::string& v : values) all += v + "|";
  return all;
}

template <typename DataSet>
void CheckConversions(Probe<DataSet>& probe, const Layout& layout, std::string_view line) {
  const std::size_t length = probe.Length();
  const std::string text = probe.LineToRecord(line);
  if (layout.Delimited)
    Require(text.size() == length, "the split is exactly RecordLength long", line, text);
  else
    Require(text == line, "the fixed-width record text is the line itself", line, text);

  const auto record = RecordBuffer(text, length);
  const std::string written = probe.RecordToLine(record.get());
  const auto reread = RecordBuffer(probe.LineToRecord(written), length);
  const std::string rewritten = probe.RecordToLine(reread.get());
  if (!layout.Delimited) {
    Require(written.size() <= length, "a fixed-width line is at most RecordLength long", written);
    Require(rewritten == written, "a written fixed-width line reads and writes back unchanged",
            written, rewritten);
    return;
  }
  const auto values = Values(record, length, layout);
  const auto rereadValues = Values(reread, length, layout);
  if (ReadsBackAsItself(values, layout.Delimiter)) {
    Require(rereadValues == values, "the written line reads back as the values read",
            Joined(values), Joined(rereadValues));
    Require(rewritten == written, "a line read and written back is stable", written, rewritten);
  }
  Require(written.empty() || written.back() != layout.Delimiter,
          "a written line does not end in the delimiter", written);
}

// Walks the records forward, then back, and compares every field read with the slot of the
// line's record text, as the field read gives it (up to a zero byte, without trailing blanks
// under TrimSpace). The dataset splits into its own buffers, reusing them from record to record.
template <typename DataSet>
void CheckFetch(Probe<DataSet>& probe, const Layout& layout, const std::string& path) {
  DataSet ds;
  Configure(ds, layout, path);
  ds.Open();
  const TStringList& lines = probe.Lines();
  Require(ds.RecordCount() == lines.Count(), "the dataset holds the file's lines");
  const auto compare = [&](int index) {
    const auto record = RecordBuffer(probe.LineToRecord(lines.Get(index)), probe.Length());
    std::size_t start = 0;
    for (std::size_t f = 0; f < layout.Widths.size(); ++f) {
      std::string_view slot(record.get() + start, layout.Widths[f]);
      start += layout.Widths[f];
      slot = slot.substr(0, slot.find('\0'));
      if (layout.TrimSpace)
        while (!slot.empty() && slot.back() == ' ') slot.remove_suffix(1);
      const std::string read = ds.Fields()[static_cast<int>(f)].AsString();
      Require(read == slot, "a fetched field reads its slot of the record text", slot, read);
    }
  };
  int index = 0;
  for (ds.First(); !ds.Eof(); ds.Next()) compare(index++);
  Require(index == lines.Count(), "the walk forward meets every line");
  for (ds.Last(); !ds.Bof(); ds.Prior()) compare(--index);
  Require(index == 0, "the walk back meets every line");
}

template <typename DataSet>
void Run(const Layout& layout, std::string_view content) {
  const std::string path = ScratchPath("records.txt");
  WriteScratch(path, content);
  Probe<DataSet> probe;
  Configure(probe, layout, path);
  probe.Open();
  for (int i = 0; i < probe.Lines().Count(); ++i)
    CheckConversions(probe, layout, probe.Lines().Get(i));
  CheckConversions(probe, layout, content);  // any bytes at all, CR, LF and NUL included
  CheckFetch(probe, layout, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = Bytes(data, size);
  const Layout layout = TakeLayout(input);
  if (layout.Delimited)
    Run<TSdfDataSet>(layout, input);
  else
    Run<TFixedFormatDataSet>(layout, input);
  return 0;
}
