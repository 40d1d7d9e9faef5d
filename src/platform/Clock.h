#pragma once
// Clock seam: the local date and time. Tests use FixedClock so that "today" is known.

namespace tolvar {

struct LocalDateTime {
    int year = 2003;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() const = 0;
};

class SystemClock : public Clock {
public:
    LocalDateTime Now() const override;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(LocalDateTime when) : when_(when) {}
    LocalDateTime Now() const override { return when_; }
    void Set(LocalDateTime when) { when_ = when; }

private:
    LocalDateTime when_;
};

// The clock the program uses when nobody passed one; tools and the application may replace it.
Clock& DefaultClock();
void SetDefaultClock(Clock* clock);  // nullptr restores the system clock

}  // namespace tolvar
