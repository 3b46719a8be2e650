add_executable(hba1c-batch batch/main.cpp)
target_link_libraries(hba1c-batch PRIVATE hba1c_core)
