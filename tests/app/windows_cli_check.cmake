# Runs kestrel-cli.exe under wine on the machine (the test prefix) and checks
# its log: wide arguments (a plug-in named with non-ASCII letters), the native
# registry, files found through the native file system with a non-ASCII
# folder name written to the pipe as UTF-8, --registry in place of the
# machine's registry, and --prefix refused.
#
#   cmake -DWINE=... -DCLI=kestrel-cli.exe -DPREFIX=wine-prefix -DWORK=dir -P windows_cli_check.cmake
set(drive_c ${PREFIX}/drive_c)
file(REMOVE_RECURSE ${drive_c}/KestrelCli ${WORK})
file(WRITE "${drive_c}/KestrelCli/Ünï/a.tmp" "12345")
file(WRITE "${drive_c}/KestrelCli/b.log" "x")
# Links of the host, which Wine shows as folders that are reparse points:
# listed, never entered (a walk into them would never end).
file(WRITE "${drive_c}/KestrelCli/Links/in.tmp" "x")
file(CREATE_LINK .. "${drive_c}/KestrelCli/Links/loop" SYMBOLIC)
file(CREATE_LINK / "${drive_c}/KestrelCli/Links/root" SYMBOLIC)
set(plugin "${WORK}/prüfung.cln")
string(CONCAT content
  "[Settings]\r\nDescription=machine run\r\nProvider=p\r\nVersion=1\r\n"
  "[REG_OPTION]\r\n0=Registry<1>0,1\r\n[DISK_OPTION]\r\n0=Disk<1>0,1\r\n"
  "[REGISTRY]\r\n0=DELKEY=HKEY_CURRENT_USER\\Software\\Wine\r\n1=DELVAL=HKEY_CURRENT_USER\\Software\\NoSuchKey,x\r\n"
  "[DISK]\r\n0=C:\\KestrelCli\\*.tmp /S\r\n1=%WINDIR%\\win.ini\r\n")
file(WRITE ${plugin} "${content}")

set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
execute_process(COMMAND ${WINE} ${CLI} test ${plugin} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 120)
message(STATUS "kestrel-cli.exe test:\n${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}")
endif()
foreach(expected
    "Testing: Z:[^\n]*\\\\prüfung\\.cln\n"
    "\tDeleted Key: [^\n]*Software\\\\Wine\n"
    "\tDeleted File: C:\\\\KestrelCli\\\\Ünï\\\\a\\.tmp\n"
    "\tDeleted File: C:\\\\KestrelCli\\\\Links\\\\in\\.tmp\n"
    "\tDeleted File: C:\\\\windows\\\\win\\.ini\n"
    "Files Deleted\t: 3\n")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "the log lacks \"${expected}\"")
  endif()
endforeach()
if(out MATCHES "Links\\\\(loop|root)\\\\")
  message(FATAL_ERROR "the walk went into a link")
endif()
if(out MATCHES "b\\.log" OR out MATCHES "\r")
  message(FATAL_ERROR "the log has a file the pattern does not take, or CR LF line ends")
endif()

# --registry: the export is the registry, the disks stay the machine's.
file(WRITE ${WORK}/export.reg "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\NoSuchKey]\r\n\"x\"=\"1\"\r\n")
execute_process(COMMAND ${WINE} ${CLI} test --registry ${WORK}/export.reg ${plugin} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "\tDeleted Value: [^\n]*NoSuchKey[^\n]*x\n"
   OR out MATCHES "Deleted Key: [^\n]*Wine\n" OR NOT out MATCHES "win\\.ini")
  message(FATAL_ERROR "--registry: status ${status}, ${err}\n${out}")
endif()

execute_process(COMMAND ${WINE} ${CLI} test --prefix ${WORK} ${plugin} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "--prefix is not available on Windows")
  message(FATAL_ERROR "--prefix: status ${status}, ${err}")
endif()
file(REMOVE_RECURSE ${drive_c}/KestrelCli ${WORK})
