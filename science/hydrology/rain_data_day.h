// One simulation day of the storm-sequence day object under user-entered storms: the day's
// sums over the rain events placed on it become the day's storm values and the switch that
// tells the water balance whether to run. The day object's function walks the days with it.
#pragma once

/// The sums over the rain events of one simulation day.
struct RainDataDaySums {
    double depth = 0;         ///< inches
    double erosivity = 0;     ///< U_ENGLISH_EROS_STORM
    double rainDuration = 0;  ///< hours
    double intensitySum = 0;  ///< each event's intensity (in/h) times the day's total depth
    double startTime = 0;     ///< hours, the first positive start time of the day
    double timeToPeak = 0;    ///< hours, the first positive time to peak of the day
    int events = 0;
    int reset = -100000000;  ///< the data-reset value of the day's last event; none without one
};

/// The running water-balance switch, carried from day to day (start with the default).
struct RainDataBalanceSwitch {
    int on = 0;
    bool rainSeen = false;
};

/// The values of the day. On a day that is no rain day every value is 0, the water-balance
/// depth and the rain-data duration included, and all are stored, so that a rain event taken
/// out of the record leaves no depth of its own behind.
struct RainDataDayValues {
    bool rainDay = false;
    double stormDepth = 0;        ///< inches
    double pptDepthWB = 0;        ///< inches
    double erosivity = 0;         ///< U_ENGLISH_EROS_STORM
    double startTime = 0;         ///< hours
    double timeToPeak = 0;        ///< hours
    double densityMultiplier = 0;
    double rainDataDuration = 0;  ///< hours
    double duration = 0;          ///< hours
    int events = 0;
    int doWB = 0;
};

/// The day's values from its sums, the day's normal erosivity density and the climate's mean
/// density (both U_ENGLISH_EROS_PER_INCH; the mean may be the no value); advances the switch.
RainDataDayValues RainDataDay(const RainDataDaySums& day, double normalDensity, double meanDensity,
                              RainDataBalanceSwitch& balance);
