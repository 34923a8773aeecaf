#include "model/maintenance.h"

#include <cmath>

#include "core/session_state.h"

namespace zanto {

MaintenanceFigures computeMaintenance(const SessionState& s) {
    MaintenanceFigures m;
    const float sizePower =
        static_cast<float>(std::pow(static_cast<double>(s.kdsiNominal), static_cast<double>(s.coefB)));
    m.maintenanceBaseEffort = s.coefA * sizePower;

    // The development mode (factor 20) has no maintenance multiplier.
    m.maintenanceEaf = 1;
    for (int i = 1; i <= 19; ++i) m.maintenanceEaf *= s.maintenanceMultiplier(i, s.factorRating(i));

    const float effort = m.maintenanceBaseEffort * m.maintenanceEaf;
    float index = 1;
    for (int y = 1; y <= 15; ++y) {
        // The first three years change more than the steady years from year 4 on.
        float k = y == 1 ? 1.5f : y == 2 ? 1.3f : y == 3 ? 1.15f : 1.0f;
        m.yearEffort(y) = s.annualChangeTraffic * effort * k / 100;
        m.yearStaff(y) = m.yearEffort(y) / 12;
        index *= s.inflationPercent(y) / 100 + 1;
        m.inflationIndex(y) = index;
        m.yearRate(y) = s.dollarsPerManHour * index;
        m.yearCost(y) = s.hoursPerManMonth * m.yearEffort(y) * m.yearRate(y);
        m.totalMaintenanceCost += m.yearCost(y);
    }
    return m;
}

}  // namespace zanto
