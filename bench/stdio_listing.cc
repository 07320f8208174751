// The yardstick for the listing: the data file read with fscanf and printed with printf, one
// record at a time, as a plain C program would do it. Not part of the register.
#include <cstdio>

namespace {

// One more byte than each text conversion can store, for its terminating zero.
struct record {
  long number;
  char name[17];
  char sex[11];
  long age;
  char education[31];
  double wage;
  char address[31];
  long phone;
};

}  // namespace

int main() {
  std::FILE* ptr1 = std::fopen("tarvik.txt", "rb");
  if (ptr1 == nullptr) {
    std::fputs("Cannot open file", stdout);
    return 1;
  }
  std::printf("职工号%11c姓名%11c性别%6c年龄%8c学历%26c工资%9c地址%27c号码\n", '-', '-', '-', '-',
              '-', '-', '-');
  record r{};
  while (std::fscanf(ptr1, "%16ld%16s%10s%10ld%30s%15lf%30s%15ld\n", &r.number, r.name, r.sex,
                     &r.age, r.education, &r.wage, r.address, &r.phone) > 0 &&
         r.age != 0) {
    std::printf("%-16ld%-16s%-10s%-10ld%-30s%-15lf%-30s%-15ld\n", r.number, r.name, r.sex, r.age,
                r.education, r.wage, r.address, r.phone);
  }
  std::fclose(ptr1);
  return 0;
}
