// TDataSource connects a dataset to the data-aware views (TDataLink) that show it.
#pragma once

#include <functional>
#include <vector>

#include "platform/db/DbTypes.h"

class TDataSet;
class TField;
class TDataLink;

class TDataSource {
 public:
  TDataSource() = default;
  explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;
  ~TDataSource();

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);
  TDataSetState State() const;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void NotifyLinks(TDataEvent event, const void* info);
  void DataSetGone();

  TDataSet* FDataSet = nullptr;
  std::vector<TDataLink*> FLinks;
};

// A view of a dataset through a data source. A view asks for as many record buffers as it
// shows rows (BufferCount) and is told of every change through the virtual handlers.
class TDataLink {
 public:
  TDataLink() = default;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;
  virtual ~TDataLink();

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  bool Active() const { return FActive; }

  int BufferCount() const { return FBufferCount; }
  void SetBufferCount(int count);
  // Rows of this view that hold a record (at most BufferCount).
  int RecordCount() const;
  // The view's row of the dataset's active record.
  int ActiveRecord() const;
  // Makes row i the dataset's active record, for reading that row's fields; put the old
  // value back when done. REQUIRES: 0 <= i < RecordCount().
  void SetActiveRecord(int i);
  bool Eof() const;
  bool Bof() const;

 protected:
  virtual void ActiveChanged() {}
  virtual void DataSetChanged() {}
  virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
  virtual void RecordChanged(TField* /*field*/) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void EditingChanged() {}

 private:
  friend class TDataSource;
  friend class TDataSet;
  void DataEvent(TDataEvent event, const void* info);
  void UpdateRange();

  TDataSource* FDataSource = nullptr;
  int FBufferCount = 1;
  int FFirstRecord = 0;  // dataset buffer shown in this view's first row
  bool FActive = false;
  bool FEditing = false;
};
