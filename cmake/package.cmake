# The Debian package, built by CPack from the install rules: `make package` or
# `cmake --build <build> --target package` writes hba1c_<version>_<architecture>.deb into the
# build folder. The version is the project's (project() in the top CMakeLists.txt); Depends comes
# from dpkg-shlibdeps over the installed programs; the Maintainer is HBA1C_PACKAGE_MAINTAINER
# (cmake/release.cmake), which whoever builds a package to hand out sets to their own name.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hba1c)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${HBA1C_PACKAGE_MAINTAINER})
# Debian's synopsis: what the program does, without the package's name in front.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analysis of patients' HbA1c series by convergence and variability")
# The long description, one line of the control file each.
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop analysis tool for clinicians and researchers who follow patients'"
  "HbA1c over a series of visits. It reads .xlsx workbooks with one row per"
  "patient, scores every patient on three convergence and three variability"
  "measures, compares them with the population's median or average and places"
  "every patient in one of four quadrants. It shows the results in tables and"
  "graphs, exports graphs as A4 SVG pages and writes results and data analysis"
  "workbooks. The command hba1c-batch does the same work from the command line.")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HBA1C_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees the libraries the programs link, not the plugin that opens windows: Qt 6's
# platform plugins come in a package of their own, which the Qt 6 GUI library only recommends.
if(HBA1C_QT_MAJOR EQUAL 6)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()

include(CPack)
