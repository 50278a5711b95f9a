// The standard tables of colour/data/*.tsv as compiled constant arrays (the
// source file is generated at build time by table_gen). Row i holds the first
// column (wavelength in nm, or mired for the Robertson table) followed by the
// table's columns in file order. Internal to the library: computations use the
// records and accessors of colour/std_tables.h.
#pragma once

namespace lumora_data {

extern const float
    kData_alphaopic_cie_s026_1nm[401][6];  // nm erythropic chloropic cyanopic rhodopic melanopic
extern const float kData_cie1931_2deg_1nm[471][4];            // nm xbar ybar zbar
extern const float kData_cie1931_2deg_5nm_4dp[81][4];         // nm xbar ybar zbar
extern const float kData_cie1931_spectral_locus_1nm[401][3];  // nm x y
extern const float kData_cie1964_10deg_1nm[471][4];           // nm xbar10 ybar10 zbar10
extern const float kData_cie_a_5nm[107][2];                   // nm A
extern const float kData_cie_c_5nm[93][2];                    // nm C
extern const float kData_cie_d50_5nm[107][2];                 // nm D50
extern const float kData_cie_d55_5nm[107][2];                 // nm D55
extern const float kData_cie_d65_5nm[107][2];                 // nm D65
extern const float kData_cie_d75_5nm[107][2];                 // nm D75
extern const float kData_cie_f1_f12_5nm[81][13];  // nm F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12
extern const float kData_cqs_vs1_15_5nm[91][16];  // nm VS1 VS2 VS3 VS4 VS5 VS6 VS7 VS8 VS9 VS10
                                                  // VS11 VS12 VS13 VS14 VS15
extern const float kData_cri_tcs01_14_5nm_3dp[95]
                                             [15];   // nm TCS01 TCS02 TCS03 TCS04 TCS05 TCS06 TCS07
                                                     // TCS08 TCS09 TCS10 TCS11 TCS12 TCS13 TCS14
extern const float kData_cri_tcs15_skin_5nm[95][2];  // nm TCS15
extern const float kData_daylight_s0_s1_s2[107][4];  // nm S0 S1 S2
extern const float kData_judd_vos_1978_2deg_5nm[90][4];    // nm xbar ybar zbar
extern const float kData_robertson_isotemperature[31][4];  // mired u v t
extern const float kData_scotopic_vprime_1nm[401][2];      // nm vprime
extern const float kData_selftest_spectra_1nm[401][5];     // nm A F2 F11 LED_B4
extern const float kData_tlci_camera_5nm[77][4];           // nm rbar gbar bbar
extern const float kData_tlci_patches_5nm[77][25];         // nm P01 P02 P03 ... P24
extern const float kData_tm30_ces99_5nm[81][100];          // nm CES01 CES02 CES03 ... CES99

}  // namespace lumora_data
