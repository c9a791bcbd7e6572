#include "platform/ftdi/ft_device.h"

std::string FtStatusText(int Status)
{
    switch (Status) {
    case 1: return " - Invalid handle...";
    case 2: return " - Device not found...";
    case 3: return " - Device not opened...";
    case 4: return " - General IO error...";
    case 5: return " - Insufficient resources...";
    case 6: return " - Invalid parameter...";
    case 7: return " - Invalid baud rate...";
    case 8: return " Device not opened for erase...";
    case 9: return " Device not opened for write...";
    case 10: return " - Failed to write...";
    case 11: return " - EEPROM read failed...";
    case 12: return " - EEPROM write failed...";
    case 13: return " - EEPROM erase failed...";
    case 14: return " - EEPROM not present...";
    case 15: return " - EEPROM not programmed...";
    case 16: return " - Invalid arguments...";
    case 17: return " - Other error ...";
    default: return " - unknown (" + std::to_string(Status) + ")";
    }
}
