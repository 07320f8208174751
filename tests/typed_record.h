// A record as a clerk types it, and as the editions file and list it, spelled through the
// C library, for the tests that enter many records and look for each of them whole.
#pragma once

#include <cstdio>
#include <string>

struct record {
  int number;
  std::string name;
  int phone;
  // With no space by default, so that the full edition's listing reads its line back whole.
  std::string address = "Road9";

  std::string typed() const {
    return std::to_string(number) + "\n" + name + "\nM\n30\nBA\n2.5\n" + address + "\n" +
           std::to_string(phone) + "\n";
  }
  // The full edition's record line.
  std::string line() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%16d%16s%10s%10d%30s%15f%30s%15d\n", number, name.c_str(), "M",
                  30, "BA", 2.5, address.c_str(), phone);
    return buf;
  }
  // The second edition's record text, run together with the next one.
  std::string text() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d%s%s%d%s%f%s%d", number, name.c_str(), "M", 30, "BA", 2.5,
                  address.c_str(), phone);
    return buf;
  }
  std::string filed(bool lines) const { return lines ? line() : text(); }
  // The full edition's listing row.
  std::string row() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%-16d%-16s%-10s%-10d%-30s%-15f%-30s%-15d\n", number,
                  name.c_str(), "M", 30, "BA", 2.5, address.c_str(), phone);
    return buf;
  }
  // The start of the record as the display shows it.
  std::string shown() const {
    return "职工号：" + std::to_string(number) + "\n姓名: " + name + "\n";
  }
};

// The i-th record of a clerk, with the address given.
inline record nth_record(int clerk, int i, const std::string& address = "Road9") {
  // Seven digits for every staff number, so no record text starts inside another.
  return {1000000 + clerk * 10000 + i, "P" + std::to_string(clerk) + "R" + std::to_string(i), i * 7,
          address};
}
