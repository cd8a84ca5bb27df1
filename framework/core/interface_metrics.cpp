// The process's grid metrics record.
#include "framework/core/interface_metrics.h"

InterfaceMetrics& InterfaceMetricsRecord() {
    static InterfaceMetrics metrics;
    return metrics;
}
