#pragma once
// The axis-label list of the main chart as a named object: a read-only view
// of the chart model's label list (points with an x value and a label text,
// shown as the marks of the axis that takes its texts from the list).
// Drawing procedures fill the list through the model (ChartModel::addLabel).
#include <QObject>
#include <QString>
#include <vector>

#include "charts/chart_model.h"

class TListChartSource : public QObject {
  Q_OBJECT
 public:
  struct Item {
    double x;
    QString text;
  };
  TListChartSource(const std::vector<chart::AxisLabel>* list, QObject* parent = nullptr)
      : QObject(parent), list_(list) {}
  int count() const { return static_cast<int>(list_->size()); }
  Item item(int i) const {
    const chart::AxisLabel& l = list_->at(static_cast<size_t>(i));
    return {l.x, QString::fromStdString(l.text)};
  }

 private:
  const std::vector<chart::AxisLabel>* list_;
};
