#pragma once
// The axis-label list of the main chart: points with an x value and a label
// text, shown as the bottom axis's marks.
#include <QObject>
#include <QString>
#include <vector>

class TListChartSource : public QObject {
  Q_OBJECT
 public:
  struct Item {
    double x;
    QString text;
  };
  explicit TListChartSource(QObject* parent = nullptr) : QObject(parent) {}
  void clear() {
    items_.clear();
    emit changed();
  }
  void add(double x, const QString& text) {
    items_.push_back({x, text});
    emit changed();
  }
  int count() const { return static_cast<int>(items_.size()); }
  const Item& item(int i) const { return items_.at(static_cast<size_t>(i)); }
  const std::vector<Item>& items() const { return items_; }

 signals:
  void changed();

 private:
  std::vector<Item> items_;
};
